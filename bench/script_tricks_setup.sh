#!/bin/sh
# Set-up of bench_script_tricks: Debian's `deal` generator is its peer.
# Installed here only, never by the project's dependency script.
set -e
if ! command -v deal >/dev/null 2>&1 && [ ! -x /usr/games/deal ]; then
    if [ "$(id -u)" -eq 0 ]; then
        apt-get install -y --no-install-recommends deal
    else
        sudo apt-get install -y --no-install-recommends deal
    fi
fi
echo "deal: $(command -v deal || echo /usr/games/deal)"
