// Clicks on a control that has no click signal of its own (a label): `onClick` runs when the
// mouse button is released over it.
#pragma once

#include <functional>

class QWidget;

namespace korvex::ui {

// The filter lives as long as `widget`.
void OnClick(QWidget& widget, std::function<void()> onClick);

}  // namespace korvex::ui
