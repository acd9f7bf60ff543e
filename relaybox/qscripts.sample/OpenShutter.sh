#!/bin/sh
# Dome OpenShutter: run the roof motor in the opening direction. ShutterStatus.sh (or
# SensorOn1.sh) stops it at the open end stop.
help="${KORVEX_HELPER:-Corrindale.Help}"
korvex-call "$help" call RelayOpen 2
korvex-call "$help" call RelayClose 1
korvex-call "$help" let AscomShutterStatus 2
korvex-call "$help" call LogAddLine "Roof opening"
