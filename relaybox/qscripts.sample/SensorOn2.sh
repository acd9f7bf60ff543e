#!/bin/sh
# The closed end stop was reached: stop the motor at once and say so.
help="${KORVEX_HELPER:-Corrindale.Help}"
korvex-call "$help" call RelayOpen 2
korvex-call "$help" let AscomShutterStatus 1
korvex-call "$help" call LogAddLine "Roof closed"
