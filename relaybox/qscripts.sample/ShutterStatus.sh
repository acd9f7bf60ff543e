#!/bin/sh
# Dome ShutterStatus: work out the roof's state from the end stops and the motor relays, stop
# the motor at an end stop, and store the state the client reads next (0 open, 1 closed,
# 2 opening, 3 closing, 4 error: stopped between the end stops).
help="${KORVEX_HELPER:-Corrindale.Help}"
if [ "$(korvex-call "$help" get SensorDigRead 1)" = True ]; then
    korvex-call "$help" call RelayOpen 1
    state=0
elif [ "$(korvex-call "$help" get SensorDigRead 2)" = True ]; then
    korvex-call "$help" call RelayOpen 2
    state=1
elif [ "$(korvex-call "$help" get RelayRead 1)" = True ]; then
    state=2
elif [ "$(korvex-call "$help" get RelayRead 2)" = True ]; then
    state=3
else
    state=4
fi
korvex-call "$help" let AscomShutterStatus "$state"
