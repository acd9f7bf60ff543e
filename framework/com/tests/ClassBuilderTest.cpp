/*
 * Checks that ClassBuilder turns member-function pointers of a plain device type into a
 * DeviceClass whose members carry parameter and result ValueTypes deduced from the signatures. It
 * also checks that Invoke on an object of that class converts arguments, runs the bound function
 * on the fixture's Probe and hands back typed results. The fixture builds the class once from its
 * Probe and creates one DeviceObject from it, and each Run goes through Invoke with kind and
 * member given as text. A KorvexError thrown by a bound function must pass through unchanged, and
 * an OnCreate hook may either only observe creation or supply the object itself.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <array>
#include <vector>

#include "framework/com/ClassBuilder.h"
#include "framework/com/ComError.h"
#include "framework/com/Dispatch.h"
#include "framework/core/KorvexError.h"

namespace korvex::com {
namespace {

using VT = ValueType;

// A device with one member function per shape of signature the builder deduces.
class Probe {
  public:
    QString Name() const { return name_; }
    bool Busy() { return busy_; }  // non-const, as a device's reads often are
    // Both noexcept and const: the deduction must accept this member-pointer form and still give
    // an Int16 result.
    int16_t Version() const noexcept { return 3; }
    int32_t Steps() const { return 4000; }
    double Angle() const { return angle_; }
    // A float result is deduced as Double in the type table; no separate single-precision type
    // exists.
    float Step() const { return 0.1f; }
    QStringList Names() const { return {QStringLiteral("A"), QStringLiteral("B")}; }
    QList<int32_t> Offsets() const { return {1, -2}; }
    // A std::vector result is deduced as Int32Array, the same as the QList result above.
    std::vector<int32_t> Counts() const { return {7, 8, 9}; }
    // The one int16_t parameter makes this a Get that takes an Int16 index. std::array::at throws
    // std::out_of_range for an index of 4 or more.
    int32_t Timer(int16_t index) const { return timers_.at(size_t(index)); }

    void SetName(const QString& name) { name_ = name; }
    void SetBusy(bool busy) { busy_ = busy; }
    // Index first, value last: the Let's params come out as {Int16, Int32}, in this order.
    void SetTimer(int16_t index, int32_t value) { timers_.at(size_t(index)) = value; }
    // With fast set the delta counts twice: Turn(10, true) from an angle of 0 gives 20.
    void Turn(double delta, bool fast) { angle_ += fast ? 2 * delta : delta; }
    double Sum(const std::vector<double>& values) const {
        double sum = 0;
        for (const double v : values) sum += v;
        return sum;
    }
    // A by-value QList<bool> on a non-const noexcept member is deduced as a BoolArray parameter
    // with an Int16 result.
    int16_t CountSet(QList<bool> flags) noexcept { return int16_t(flags.count(true)); }
    QStringList Upper(const QStringList& texts) const {
        QStringList out;
        for (const QString& t : texts) out << t.toUpper();
        return out;
    }
    // The number, source and description thrown here are what the error test expects to receive
    // unchanged.
    void Refuse() { throw KorvexError(0x80040402, QStringLiteral("Probe"), QStringLiteral("No")); }

  private:
    QString name_ = QStringLiteral("probe");
    bool busy_ = false;
    double angle_ = 0;
    // Value-initialized to zeros, so after SetTimer(2, ...) slot 1 still reads 0.
    std::array<int32_t, 4> timers_{};
};

class ClassBuilderTest : public ::testing::Test {
  protected:
    // Name, Busy and Timer are registered with both Get and Let under one name, and the type test
    // finds each as a single entry holding both kinds. This OnCreate hook returns nothing, so the
    // class still makes its own object and the hook only counts.
    ClassBuilderTest()
        : cls(ClassBuilder<Probe>(QStringLiteral("Test.Probe"), probe)
                  .Get("Name", &Probe::Name)
                  .Let("Name", &Probe::SetName)
                  .Get("Busy", &Probe::Busy)
                  .Let("Busy", &Probe::SetBusy)
                  .Get("Version", &Probe::Version)
                  .Get("Steps", &Probe::Steps)
                  .Get("Angle", &Probe::Angle)
                  .Get("Step", &Probe::Step)
                  .Get("Names", &Probe::Names)
                  .Get("Offsets", &Probe::Offsets)
                  .Get("Counts", &Probe::Counts)
                  .Get("Timer", &Probe::Timer)
                  .Let("Timer", &Probe::SetTimer)
                  .Call("Turn", &Probe::Turn)
                  .Call("Sum", &Probe::Sum)
                  .Call("CountSet", &Probe::CountSet)
                  .Call("Upper", &Probe::Upper)
                  .Call("Refuse", &Probe::Refuse)
                  .OnCreate([this] { ++created; })
                  .Build()) {}

    // The span points into the by-value args list, which lives until Invoke returns.
    QVariant Run(const char* kind, const char* member, QVariantList args = {}) {
        return Invoke(*cls, *object, QString::fromLatin1(kind), QString::fromLatin1(member),
                      std::span<const QVariant>(args.data(), size_t(args.size())));
    }

    Probe probe;
    int created = 0;
    std::shared_ptr<const DeviceClass> cls;
    // Initialized after cls because members initialize in declaration order. Creating the object
    // here runs the OnCreate hook once per fixture.
    std::unique_ptr<DeviceObject> object = cls->create();
};

TEST_F(ClassBuilderTest, TypesComeFromTheSignatures) {
    struct Case {
        const char* name;
        MemberKind kind;
        std::vector<VT> params;
        VT result;
    };
    const Case cases[] = {
        {"Name", MemberKind::Get, {}, VT::String},
        {"Name", MemberKind::Let, {VT::String}, VT::Empty},
        {"Busy", MemberKind::Get, {}, VT::Bool},
        {"Busy", MemberKind::Let, {VT::Bool}, VT::Empty},
        {"Version", MemberKind::Get, {}, VT::Int16},
        {"Steps", MemberKind::Get, {}, VT::Int32},
        {"Angle", MemberKind::Get, {}, VT::Double},
        {"Step", MemberKind::Get, {}, VT::Double},
        {"Names", MemberKind::Get, {}, VT::StringArray},
        {"Offsets", MemberKind::Get, {}, VT::Int32Array},
        {"Counts", MemberKind::Get, {}, VT::Int32Array},
        {"Timer", MemberKind::Get, {VT::Int16}, VT::Int32},
        {"Timer", MemberKind::Let, {VT::Int16, VT::Int32}, VT::Empty},
        {"Turn", MemberKind::Call, {VT::Double, VT::Bool}, VT::Empty},
        {"Sum", MemberKind::Call, {VT::DoubleArray}, VT::Double},
        {"CountSet", MemberKind::Call, {VT::BoolArray}, VT::Int16},
        {"Upper", MemberKind::Call, {VT::StringArray}, VT::StringArray},
        {"Refuse", MemberKind::Call, {}, VT::Empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + KindName(c.kind).data());
        // Find matches the name alone; Of then picks the kind and gives nullptr when that kind was
        // not registered.
        const MemberTable::Entry* entry = cls->members.Find(QString::fromLatin1(c.name));
        ASSERT_NE(entry, nullptr);
        const Member* member = entry->Of(c.kind);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->params, c.params);
        EXPECT_EQ(member->result, c.result);
    }
    EXPECT_EQ(cls->progId, QStringLiteral("Test.Probe"));
}

TEST_F(ClassBuilderTest, ArgumentsReachTheFunctionAndResultsComeBackTyped) {
    EXPECT_EQ(created, 1);  // the hook ran for the fixture's object
    Run("let", "Name", {QStringLiteral("renamed")});
    EXPECT_EQ(Run("get", "Name"), QStringLiteral("renamed"));
    Run("let", "Busy", {true});
    EXPECT_EQ(Run("get", "Busy"), true);
    // Compared with an int16_t variant: the result keeps the declared Int16 type and is not
    // widened to int.
    EXPECT_EQ(Run("get", "Version"), QVariant::fromValue<int16_t>(3));
    // A float result travels as the double of the same value.
    EXPECT_EQ(Run("get", "Step"), QVariant(double(0.1f)));
    EXPECT_EQ(Run("get", "Counts").value<QList<int32_t>>(), (QList<int32_t>{7, 8, 9}));
    EXPECT_EQ(Run("get", "Names").toStringList(),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    Run("call", "Turn", {10, true});  // an integer argument for a double parameter
    EXPECT_EQ(probe.Angle(), 20.0);
    // The int 1 and the double 2.5 both become doubles for the std::vector<double> parameter: 1 +
    // 2.5 = 3.5.
    EXPECT_EQ(Run("call", "Sum", {QVariantList{1, 2.5}}), 3.5);
    // The integer 1 is accepted as true, so two of the three flags count.
    EXPECT_EQ(Run("call", "CountSet", {QVariantList{true, false, 1}}),
              QVariant::fromValue<int16_t>(2));
    EXPECT_EQ(Run("call", "Upper", {QStringList{QStringLiteral("ab")}}).toStringList(),
              QStringList{QStringLiteral("AB")});
}

TEST_F(ClassBuilderTest, AnIndexedLetTakesTheIndexFirstAndTheValueLast) {
    Run("let", "Timer", {2, 1500});
    EXPECT_EQ(probe.Timer(2), 1500);
    EXPECT_EQ(probe.Timer(1), 0);
    EXPECT_EQ(Run("get", "Timer", {2}), 1500);
    // The index is converted to its own type: a value out of Int16 range never reaches it.
    try {
        // 40000 exceeds Int16's maximum of 32767, so the call fails with Overflow before SetTimer
        // runs.
        Run("let", "Timer", {40000, 1});
        ADD_FAILURE() << "an index of 40000 was accepted";
    } catch (const KorvexError& e) {
        EXPECT_EQ(e.Number(), dispatch_err::Overflow);
    }
}

TEST_F(ClassBuilderTest, ErrorsOfTheFunctionReachTheCallerAsTheyAre) {
    try {
        Run("call", "Refuse");
        ADD_FAILURE() << "Refuse did not fail";
    } catch (const KorvexError& e) {
        EXPECT_EQ(e.Number(), 0x80040402u);
        EXPECT_EQ(e.Source(), QStringLiteral("Probe"));
        EXPECT_EQ(e.Description(), QStringLiteral("No"));
    }
}

TEST(ClassBuilder, AHookMayMakeTheObjectItself) {
    struct Own : DeviceObject {};
    Probe probe;
    const auto cls = ClassBuilder<Probe>(QStringLiteral("Test.Own"), probe)
                         .Get("Name", &Probe::Name)
                         .OnCreate([] { return std::make_unique<Own>(); })
                         .Build();
    // create() hands back the hook's object instead of a default DeviceObject.
    const std::unique_ptr<DeviceObject> object = cls->create();
    EXPECT_NE(dynamic_cast<Own*>(object.get()), nullptr);
}

}  // namespace
}  // namespace korvex::com
