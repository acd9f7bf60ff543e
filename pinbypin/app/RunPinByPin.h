// Runs the pellworth program: the framework's start-up with this program's close-confirmation
// text ids, then the event loop until the hand box is unloaded.
#pragma once

namespace korvex::pinbypin {

class PinByPinProgram;

int RunPinByPin(PinByPinProgram& program);

}  // namespace korvex::pinbypin
