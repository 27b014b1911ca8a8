#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing need, when missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config python3
  libwxgtk3.2-dev libpng-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libsymspg-dev
  # gemmi, header-only, beside which the readers benchmark runs.
  gemmi-dev tao-pegtl-dev libstb-dev
  python3-gemmi python3-pymatgen python3-cctbx
  # The writers' round-trip table pairs positions through a k-d tree.
  python3-scipy python3-numpy
  # The crystal library whose every CIF the cell-content test imports.
  libavogadro-data
  xvfb xauth
  # A font with Japanese, Chinese and Korean glyphs for the uninstaller's window tests under Wine.
  fonts-wqy-microhei
  g++-mingw-w64-x86-64-posix wine64 wine
  clang libclang-rt-14-dev
  # Access lists and extended attributes set on the files that the save tests replace.
  acl attr
  # Judges of the graphics files that the output tests write.
  ghostscript imagemagick pngcheck libtiff-tools libwmf-bin emf2svg netpbm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
