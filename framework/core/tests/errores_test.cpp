/*
 * Checks how Errores::ReportError chooses between a message box and a raised KorvexError. Each
 * case builds a fresh InicioState and ScriptedMessageBoxes, so the recorded requests belong to
 * that case alone. In the rows shown, a box appears when the user started the program or the
 * style's flag is false; otherwise a KorvexError carrying the style's source name is thrown and no
 * box is asked. The last test covers how ScriptedMessageBoxes answers: queued results first, then
 * the default button if it is in the button set, else the first button.
 */
#include "framework/core/Errores.h"

#include <gtest/gtest.h>

#include "framework/core/InicioState.h"

namespace korvex {
namespace {

// The three forms drivers declare: prompt alone (rotator), text and prompt (filter wheel), and
// a box even when started by the bus (pin-by-pin).
const ReportErrorStyle kPromptOnly{ReportBody::PromptOnly, true, "Korvex Rotator"};
const ReportErrorStyle kTextLine{ReportBody::TextLinePrompt, true, "Korvex Filter Wheel"};
const ReportErrorStyle kAlwaysShown{ReportBody::TextLinePrompt, false, "Korvex PinByPin"};

struct ReportCase {
    const ReportErrorStyle* style;
    bool startedByUser;
    const char* shown;   // message box text; null: raised instead
    const char* source;  // source of the raised error
};

// Each style is paired with both start modes, and only kAlwaysShown shows a box in both.
// PromptOnly shows the prompt alone, yet the raised description still joins text and prompt with a
// newline.
const ReportCase kCases[] = {
    {&kPromptOnly, true, "Failed to load TKL.DLL", nullptr},
    {&kPromptOnly, false, nullptr, "Korvex Rotator"},
    {&kTextLine, true, "Component or DLL missing\nFailed to load TKL.DLL", nullptr},
    {&kTextLine, false, nullptr, "Korvex Filter Wheel"},
    {&kAlwaysShown, true, "Component or DLL missing\nFailed to load TKL.DLL", nullptr},
    {&kAlwaysShown, false, "Component or DLL missing\nFailed to load TKL.DLL", nullptr},
};

TEST(Errores, ReportErrorForms) {
    for (const ReportCase& c : kCases) {
        SCOPED_TRACE(testing::Message() << "source " << c.style->source.toStdString() << " by user "
                                        << c.startedByUser);
        InicioState state;
        state.StartedByUser = c.startedByUser;
        ScriptedMessageBoxes boxes;
        Errores errores(*c.style, state, boxes);
        if (c.shown) {
            // ReportError returns true once the box has been shown.
            EXPECT_TRUE(errores.ReportError(err::ComponentMissing, "Component or DLL missing",
                                            "Failed to load TKL.DLL"));
            ASSERT_EQ(boxes.Asked().size(), 1);
            EXPECT_EQ(boxes.Asked()[0].text, c.shown);
            EXPECT_EQ(boxes.Asked()[0].title, "Problem");
            EXPECT_EQ(boxes.Asked()[0].icon, MsgIcon::Critical);
            EXPECT_EQ(boxes.Asked()[0].buttons, MsgButtons::OK);
        } else {
            try {
                errores.ReportError(err::ComponentMissing, "Component or DLL missing",
                                    "Failed to load TKL.DLL");
                // Reached only when ReportError returns instead of throwing.
                ADD_FAILURE() << "no error raised";
            } catch (const KorvexError& e) {
                EXPECT_EQ(e.Number(), 0x80040405u);
                EXPECT_EQ(e.Source(), c.source);
                EXPECT_EQ(e.Description(), "Component or DLL missing\nFailed to load TKL.DLL");
            }
            // Raising and showing exclude each other: a thrown error leaves the box record empty.
            EXPECT_TRUE(boxes.Asked().isEmpty());
        }
    }
}

TEST(ScriptedMessageBoxes, AnswersFromQueueThenDefault) {
    ScriptedMessageBoxes boxes;
    MessageRequest confirm{"There are still 2 connections active", "Attention", MsgIcon::Warning,
                           MsgButtons::OKCancel};
    boxes.Enqueue(MsgResult::Cancel);
    EXPECT_EQ(boxes.Show(confirm), MsgResult::Cancel);
    EXPECT_EQ(boxes.Show(confirm), MsgResult::OK);  // queue empty: first button
    confirm.defaultButton = MsgResult::Cancel;
    EXPECT_EQ(boxes.Show(confirm), MsgResult::Cancel);
    confirm.defaultButton = MsgResult::Yes;  // not in the set: first button
    EXPECT_EQ(boxes.Show(confirm), MsgResult::OK);
    // Every Show is recorded, whether it was answered from the queue or by default, so four calls
    // give four entries.
    ASSERT_EQ(boxes.Asked().size(), 4);
    EXPECT_EQ(boxes.Asked()[0].title, "Attention");
}

}  // namespace
}  // namespace korvex
