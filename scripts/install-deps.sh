#!/usr/bin/env bash
# Installs the Debian packages the editor needs to build, run and test; only what is missing.
# With --test also the large external programs the export tests run (Inkscape, poster,
# ghostscript to read the split PostScript back, Graphviz for the layout benchmark, an SVG
# renderer, the PDF tools, and for the print test a CUPS server with the cups-pdf printer, whose
# Debian package is printer-driver-cups-pdf). The editor itself needs them only for its PDF and
# PS outputs, and CUPS's lp and lpstat (cups-client) only to print: it says so when they are
# missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config tcl8.6-dev tk8.6-dev libx11-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev clang libclang-rt-14-dev
  librsvg2-dev libcairo2-dev
  xvfb xauth xdotool imagemagick
  fonts-ipafont-mincho fonts-ipafont-gothic fonts-ipamj-mincho
  xautomation python3
  desktop-file-utils groff-base fontconfig x11-utils
)
if [ "${1:-}" = "--test" ]; then
  packages+=(inkscape poster ghostscript graphviz librsvg2-bin poppler-utils gramps python3-jsonschema
             cups cups-client printer-driver-cups-pdf)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# A new machine updates itself at first: apt-get waits for the package system's locks rather
# than fail at once. The lock of the package lists is not covered by that wait on every apt
# release, so an update that finds it taken is tried again.
wait_lock=(-o DPkg::Lock::Timeout=600)
for try in $(seq 60); do
  if out=$($sudo env LC_ALL=C apt-get "${wait_lock[@]}" update -qq 2>&1); then
    [ -n "$out" ] && echo "$out"
    break
  fi
  if [ "$try" -lt 60 ] && grep -q 'Could not get lock' <<<"$out"; then
    echo "waiting for the package system (another install is running)..."
    sleep 10
    continue
  fi
  echo "$out" >&2
  exit 1
done
DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_lock[@]}" install -y -qq \
  --no-install-recommends "${missing[@]}"
