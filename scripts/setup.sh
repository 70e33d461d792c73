#!/usr/bin/env bash
# Installs what building and testing Solvrin needs on Debian 12, if missing.
# Idempotent and quiet when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    libexpat1-dev
    clang libclang-rt-14-dev
    juce-modules-source
    libarmadillo-dev
    libfreetype-dev libfontconfig1-dev libx11-dev libxcb1-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    libasound2-dev libcurl4-gnutls-dev libpng-dev libjpeg-dev
    libgtest-dev googletest libbenchmark-dev
    fonts-open-sans fonts-font-awesome
    xvfb openbox xdotool x11-utils imagemagick xclip tesseract-ocr tesseract-ocr-eng
    libgtk2.0-dev libgtk-3-dev qt6-base-dev x11-xkb-utils
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale whose decimal separator is a comma: the tests check that value
# texts never follow the host's numeric locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "Generating the de_DE.UTF-8 locale"
    "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
