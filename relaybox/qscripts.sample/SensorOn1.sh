#!/bin/sh
# The open end stop was reached: stop the motor at once and say so.
help="${KORVEX_HELPER:-Corrindale.Help}"
korvex-call "$help" call RelayOpen 1
korvex-call "$help" let AscomShutterStatus 0
korvex-call "$help" call LogAddLine "Roof open"
