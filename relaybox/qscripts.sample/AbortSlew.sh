#!/bin/sh
# Dome AbortSlew: stop the roof motor wherever the roof is.
help="${KORVEX_HELPER:-Corrindale.Help}"
korvex-call "$help" call RelayOpen 1
korvex-call "$help" call RelayOpen 2
korvex-call "$help" call LogAddLine "Roof stopped"
korvex-call "$help" call LogSetForeColor 255
