#!/usr/bin/env bash
# Builds the Debian package and installs it with apt into a fresh minimal
# Debian 12 (a debootstrap chroot with nothing of the build machine), then
# records a short Russian text there with vilmeru-record and checks that an
# MP3 came out. Needs root and Debian's package mirror.
#   scripts/package-check.sh [BUILD_DIR]
# As a CTest test it runs only when VILMERU_PACKAGE_TEST=1 (it takes minutes
# and the network), and otherwise reports itself skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${CTEST_PACKAGE_TEST:-}" = 1 ] && [ "${VILMERU_PACKAGE_TEST:-}" != 1 ]; then
    echo "package-check: set VILMERU_PACKAGE_TEST=1 to run it"; exit 77
fi
build=$(realpath "${1:-${BUILD_DIR:-build}}")
[ "$(id -u)" -eq 0 ] || { echo "package-check: needs root" >&2; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null

(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/vilmeru_*_*.deb | head -1)

# The minimal Debian is made once and kept beside the build.
cache=${VILMERU_CHROOT_CACHE:-$build/debian-chroot}
tarball=$cache/bookworm-minbase.tgz
mkdir -p "$cache"
if [ ! -f "$tarball" ]; then
    mirror=$(grep -h '^URIs' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | awk '{print $2}')
    [ -n "$mirror" ] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
    [ -n "$mirror" ] || { echo "package-check: no Debian mirror configured" >&2; exit 2; }
    rm -rf "$cache/mk"
    debootstrap --variant=minbase bookworm "$cache/mk" "$mirror" >"$cache/debootstrap.log" 2>&1
    tar -C "$cache/mk" -czf "$tarball" . && rm -rf "$cache/mk"
fi

root=$(mktemp -d "$cache/root.XXXX")
cleanup() {
    umount -R "$root/proc" "$root/dev" 2>/dev/null || umount -lR "$root/proc" "$root/dev" 2>/dev/null || true
    grep -q " $root/" /proc/mounts || rm -rf "$root"
}
trap cleanup EXIT
tar -C "$root" -xzf "$tarball"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp "$deb" "$root/tmp/"
printf 'Жила-была кошка. Она любила молоко!\n' > "$root/tmp/kniga.txt"
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 bash -euc '
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/'"$(basename "$deb")"' >/dev/null
    vilmeru-record --version
    vilmeru-record -o /tmp/out /tmp/kniga.txt
    ls -l /tmp/out
    test -s /tmp/out/0001kniga.mp3
'
echo "package-check: $(basename "$deb") installs on a fresh Debian 12 and records an MP3"
