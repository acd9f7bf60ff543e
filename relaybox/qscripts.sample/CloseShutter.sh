#!/bin/sh
# Dome CloseShutter: run the roof motor in the closing direction. ShutterStatus.sh (or
# SensorOn2.sh) stops it at the closed end stop.
help="${KORVEX_HELPER:-Corrindale.Help}"
korvex-call "$help" call RelayOpen 1
korvex-call "$help" call RelayClose 2
korvex-call "$help" let AscomShutterStatus 3
korvex-call "$help" call LogAddLine "Roof closing"
