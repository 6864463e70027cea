#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the format check, the plain build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the tests that run threads side by
# side under ThreadSanitizer, a clang build of everything, and a bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh --test

jobs="$(nproc)"
fuzz_seconds="${VARNHOLT_FUZZ_SECONDS:-60}"

# run_suite DIR [CTEST_ARGUMENTS...]
run_suite() {
    local dir="$1"
    shift
    local extra=""
    if (($#)); then
        extra="$(printf ' %q' "$@")"
    fi
    # The editor tests need a display and, for some window operations, a window manager.
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
        openbox > /dev/null 2>&1 &
        wm=\$!
        ctest --test-dir '$dir' --output-on-failure -j '$jobs'$extra
        status=\$?
        kill \$wm 2> /dev/null || true
        exit \$status"
}

echo "== Formatting"
# Every C++ file of ours as .clang-format has it.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --style=file --dry-run -Werror

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVARNHOLT_BUILD_TESTS=ON
cmake --build build -j "$jobs"
run_suite build

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_BUILD_TESTS=ON -DVARNHOLT_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_suite build-asan

echo "== Thread tests under ThreadSanitizer"
# The tests whose threads meet in our code: the audio thread beside the editor's timer, state
# saved and restored and preparation on a host thread, editors opened and closed while audio runs.
# Only their two executables are built.
tsan_start=$SECONDS
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_BUILD_TESTS=ON -DVARNHOLT_TSAN=ON
cmake --build build-tsan -j "$jobs" --target processor_tests editor_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_suite build-tsan --no-tests=error -R '^(Threads|EditorLifetime)\.'
echo "ThreadSanitizer stage: $((SECONDS - tsan_start)) s"

echo "== Everything built with clang"
# Our sources are warning-free under both compilers; clang's warnings fail the build as g++'s do.
CC=clang CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DVARNHOLT_BUILD_TESTS=ON
cmake --build build-clang -j "$jobs"

echo "== Fuzzing the state restore for ${fuzz_seconds} s"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNHOLT_BUILD_TESTS=ON -DVARNHOLT_FUZZ=ON
cmake --build build-fuzz -j "$jobs" --target state_fuzzer
mkdir -p build-fuzz/corpus
./build-fuzz/tests/fuzz/state_fuzzer -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
    build-fuzz/corpus tests/fuzz/seeds tests/fuzz/regressions

echo "All tests passed."
