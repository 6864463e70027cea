#!/usr/bin/env bash
# Builds the plug-in, installs it into ~/.vst3 and runs it through the offline host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARNHOLT_BUILD_TESTS=OFF
cmake --build build -j "$(nproc)" --target Varnholt_VST3 varnholt-host

mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Varnholt.vst3"
cp -R build/Varnholt_artefacts/Release/VST3/Varnholt.vst3 "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Varnholt.vst3"

./build/tools/host/varnholt-host
