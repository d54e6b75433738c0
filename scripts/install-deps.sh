#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: prints nothing and changes nothing when all packages are present.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang clang-format ccache
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-svg-dev libgl-dev libxkbcommon-dev libvulkan-dev qt6-qpa-plugins libqt6svg6
  libjsoncpp-dev libhidapi-dev libudev-dev libcurl4-openssl-dev libcpp-httplib-dev
  libpulse-dev libfftw3-dev  # ravo-tkl-audio: the sound server's API and the FFT
  libasound2-dev  # the headset audio library (devices/headset/soundlib/)
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-x11 xvfb xauth imagemagick x11-utils python3-dbus python3-gi
  pulseaudio pulseaudio-utils  # the companion's test plays a tone into a private sound server
  fonts-noto-core fonts-noto-cjk fonts-dejavu-core
  qemu-system-x86 busybox-static cpio  # the kernel VM tests (scripts/kernel-vm)
  desktop-file-utils appstream dpkg-dev  # checks of the installed files and the Debian package
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
