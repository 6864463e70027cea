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

# The bundled example through the installed plug-in, as a DAW would load it; the result stays
# in the build folder.
mkdir -p build/examples
./build/tools/host/varnholt-host --set threshold=50 --set drive=40 \
    examples/bass-clip.wav build/examples/bass-clip-rendered.wav
echo "Rendered build/examples/bass-clip-rendered.wav"
