#!/bin/sh
# A new host process on the scene file given, as the manager starts one.
# KVHOST_EXTRA_ARGS is split into arguments on purpose.
# shellcheck disable=SC2086
exec "$(dirname "$0")/kvhost" --gui --open "$1" $KVHOST_EXTRA_ARGS
