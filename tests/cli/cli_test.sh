#!/usr/bin/env bash
# Each case runs a command and checks its exit status and a line of its
# output. `timeout` only guards against a hang; no case depends on timing.
set -u
singlestep=$1
orvex=${2:-}
headless=${3:-}
pack=${4:-}
server=${5:-}
failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data

# check NAME STATUS PATTERN COMMAND...: STATUS is a number or "nonzero".
check() {
    local name=$1 want=$2 pattern=$3
    shift 3
    local out status
    out=$(timeout 20 "$@" 2>&1)
    status=$?
    if [[ $status == 124 ]]; then
        echo "FAIL $name: did not end"; failures=$((failures + 1)); return
    fi
    if [[ $want == nonzero && $status == 0 ]] || [[ $want != nonzero && $status != "$want" ]]; then
        echo "FAIL $name: exit status $status, wanted $want"; failures=$((failures + 1))
    fi
    if ! grep -qE -- "$pattern" <<<"$out"; then
        echo "FAIL $name: no line matching '$pattern' in:"; echo "$out"; failures=$((failures + 1))
    fi
}

check "singlestep directory" 2 "^$scratch: is a directory$" "$singlestep" --cpu 6809 "$scratch"
check "singlestep load directory" 2 "^$scratch: is a directory$" \
    "$singlestep" --cpu 6809 --load "$scratch@0x1000" --run 1
check "singlestep missing" 2 ": cannot open$" "$singlestep" --cpu 6809 "$scratch/none.json"

# What the single-step tool refuses: each case names the file or the number,
# and ends at once (a device or a pipe is never opened, a file never read past
# its cap).
head -c 4097 /dev/zero >"$scratch/4097.bin"
head -c 4096 /dev/zero >"$scratch/4096.bin"
truncate -s 65M "$scratch/huge.json"
mkfifo "$scratch/pipe"
while IFS='|' read -r name pattern args; do
    # shellcheck disable=SC2086
    check "singlestep $name" 2 "${pattern//@S/$scratch}" "$singlestep" --cpu 6809 ${args//@S/$scratch}
done <<'CASES'
json from a device|^/dev/zero: is not a regular file$|/dev/zero
json from a pipe|^@S/pipe: is not a regular file$|@S/pipe
json too large|^@S/huge.json: is larger than 64 MB$|@S/huge.json
load from a device|^/dev/zero: is not a regular file$|--load /dev/zero@0 --run 1
load from a pipe|^@S/pipe: is not a regular file$|--load @S/pipe@0 --run 1
load one byte too long|^@S/4097.bin: does not fit below 0x10000 from 0xF000$|--load @S/4097.bin@0xF000 --run 1
run count overflowing|^orvex-singlestep: --run 99999999999999999999 is not a count from 0 to 10000000000$|--load @S/4096.bin@0xF000 --run 99999999999999999999
run count too large|^orvex-singlestep: --run 10000000001 is not a count from 0 to 10000000000$|--load @S/4096.bin@0xF000 --run 10000000001
run count negative|^orvex-singlestep: --run -1 is not a count from 0 to 10000000000$|--load @S/4096.bin@0xF000 --run -1
run count not a number|^orvex-singlestep: --run 12x is not a count from 0 to 10000000000$|--load @S/4096.bin@0xF000 --run 12x
load address too high|^orvex-singlestep: --load @S/4096.bin@0x10000: the address is not from 0 to 0xFFFF$|--load @S/4096.bin@0x10000 --run 1
CASES
check "singlestep load that fits" 0 "^instructions=1 " "$singlestep" --cpu 6809 \
    --load "$scratch/4096.bin@0xF000" --run 1

# A test's cycles given as the list of its bus cycles is compared by the
# list's length: LDA #imm takes two.
for cycles in '[[4096,134,"read"],[4097,1,"read"]]|0|^1 passed, 0 failed$' \
              '[[4096,134,"read"]]|1|cycles expected 1 got 2' '"two"|1|neither a count nor'; do
    IFS='|' read -r list want pattern <<<"$cycles"
    printf '[{"name":"lda","initial":{"pc":4096,"s":0,"u":0,"x":0,"y":0,"a":0,"b":0,"dp":0,"cc":80,"ram":[[4096,134],[4097,1]]},"final":{"pc":4098,"s":0,"u":0,"x":0,"y":0,"a":1,"b":0,"dp":0,"cc":80,"ram":[]},"cycles":%s}]' \
        "$list" >"$scratch/lda.json"
    check "singlestep cycles $list" "$want" "$pattern" "$singlestep" --cpu 6809 "$scratch/lda.json"
done

if [[ -n $orvex ]]; then
    check "orvex --help" 0 "^usage: orvex " "$orvex" --help
    check "orvex -h" 0 "--version +print the version and exit" "$orvex" -h
    check "orvex --version" 0 "^Orvex [0-9]+\.[0-9]{4}$" "$orvex" --version
    check "no display" nonzero \
        "^orvex: cannot open a display: neither DISPLAY nor WAYLAND_DISPLAY is set$" \
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$orvex"
    # A display number no server listens on.
    check "display that cannot be opened" nonzero \
        "^orvex: cannot open a display: DISPLAY=:4093 cannot be opened" \
        env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4093 "$orvex"
fi

# Every program answers --help (and -h) on standard output with its usage
# and --version with its name and the version, then exits 0, touching
# nothing else.
version="[0-9]\.[0-9]{4}"
for program in "$singlestep" "$headless" "$pack" "$server"; do
    [[ -n $program ]] || continue
    name=$(basename "$program")
    check "$name --help" 0 "^[Uu]sage: $name " "$program" --help
    check "$name -h" 0 "--version +print the version and exit" "$program" -h
    check "$name --version" 0 "^$name $version$" "$program" --version
done
if [[ -n $server ]]; then
    # The help tells where a server without a config file listens and keeps
    # its data, and where that is for this user.
    check "orvex-server --help address" 0 "listens on 127\.0\.0\.1, port 4000" "$server" --help
    check "orvex-server --help data" 0 "data folder $scratch/data/orvex-server$" \
        env -u ORVEX_SERVER_HOME "$server" --help
    [[ ! -e $scratch/data/orvex-server ]] || { echo "FAIL orvex-server --help made its data folder"; failures=$((failures + 1)); }
fi
if [[ -n $headless ]]; then
    check "orvex-headless --help names every output's boards" 0 \
        "reel_optos +6 reel optos" "$headless" --help
    # The recording streams to a file beside the asked one while the run
    # goes; a run that fails leaves neither behind.
    check "orvex-headless --audio of a failed run" nonzero "." \
        "$headless" --layout "$scratch/none.oxd" --home "$scratch" --frames 1 --audio "$scratch/run.wav"
    for left in "$scratch/run.wav" "$scratch/run.wav.partial"; do
        [[ ! -e $left ]] || { echo "FAIL a failed run left $left"; failures=$((failures + 1)); }
    done
fi

if [[ $failures != 0 ]]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all command-line cases passed"
