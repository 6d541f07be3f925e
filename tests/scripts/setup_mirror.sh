#!/usr/bin/env bash
# The set-up takes the Debian mirror for libjpeg-turbo's source from the machine's own apt sources,
# deb822 or classic, and stops with a message where they name none:
#   setup_mirror.sh scripts/setup.sh
set -euo pipefail
setup=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf 'setup mirror test: %s\n' "$*" >&2; exit 1; }

# The function alone: running the whole set-up would install and build.
eval "$(sed -n '/^debian_source_entry() {/,/^}/p' "$setup")"
declare -F debian_source_entry >/dev/null || fail "no debian_source_entry in $setup"
DEBIAN_SUITE=bookworm

# case NAME EXPECTED-URI EXPECTED-KEY: the files are already in $work/NAME.
check() {
    local name=$1 uri=$2 key=$3 entry
    entry=$(QIM_APT_ETC=$work/$name debian_source_entry 2>"$work/$name.err") ||
        fail "$name: refused: $(cat "$work/$name.err")"
    grep -qx "URIs: $uri" <<<"$entry" || fail "$name: $entry"
    grep -qx "Signed-By: $key" <<<"$entry" || fail "$name: $entry"
    grep -qx "Suites: bookworm" <<<"$entry" || fail "$name: $entry"
}
files() { mkdir -p "$work/$1/sources.list.d"; }
default_key=/usr/share/keyrings/debian-archive-keyring.gpg

files deb822
cat >"$work/deb822/sources.list.d/debian.sources" <<'S'
Types: deb
URIs: http://security.lan/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: http://off.lan/debian
Suites: bookworm
Components: main
Enabled: no

Types: deb deb-src
# a comment inside the stanza
URIs: http://mirror.lan/debian http://second.lan/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /etc/apt/keyrings/lan.gpg
S
check deb822 http://mirror.lan/debian /etc/apt/keyrings/lan.gpg

files classic
cat >"$work/classic/sources.list" <<'S'
# deb http://commented.lan/debian bookworm main
deb http://updates.lan/debian bookworm-updates main
deb cdrom:[Debian 12]/ bookworm main
deb [ arch=amd64 signed-by=/k/classic.gpg ] http://classic.lan/debian bookworm main contrib
S
check classic http://classic.lan/debian /k/classic.gpg

files list
printf 'deb [arch=amd64] http://list.lan/debian bookworm main\n' \
    >"$work/list/sources.list.d/local.list"
check list http://list.lan/debian "$default_key"

for name in none unrelated; do
    files "$name"
    [[ $name == unrelated ]] &&
        printf 'deb http://other.lan/ubuntu jammy main\n' >"$work/$name/sources.list"
    if entry=$(QIM_APT_ETC=$work/$name debian_source_entry 2>"$work/$name.err"); then
        fail "$name: a mirror from nowhere: $entry"
    fi
    grep -q "no Debian mirror for bookworm" "$work/$name.err" || fail "$name: $(cat "$work/$name.err")"
done
echo "setup mirror test: deb822, classic and .list sources read; none named stops the set-up"
