#!/bin/sh
# Installs those of the given Debian packages that are not installed yet, with
# sudo when not run as root; does nothing (and needs no network) otherwise.
# A package of another architecture (wine32:i386) adds that architecture
# first. Calls made at the same time (CI runs steps side by side) take turns,
# so apt never finds its lock held by another of them.
#   sh tools/install-missing.sh PACKAGE...
set -e
missing() {
    missing=""
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
    done
}
missing "$@"
[ -n "$missing" ] || exit 0
# Read-only, so a lock file another user made serves too.
lock="${TMPDIR:-/tmp}/veldaro-dupfinder-install.lock"
: >>"$lock" 2>/dev/null || true
exec 9<"$lock"
flock 9
# Another call may have installed them while this one waited.
missing "$@"
[ -n "$missing" ] || exit 0
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
for p in $missing; do
    case "$p" in
        *:*)
            arch="${p#*:}"
            if [ "$arch" != "$(dpkg --print-architecture)" ] \
                && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
                $SUDO dpkg --add-architecture "$arch"
            fi ;;
    esac
done
$SUDO apt-get update -q
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q $missing
