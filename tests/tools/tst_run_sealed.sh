#!/bin/sh
# tools/run-sealed on a folder of the test's own, sealed in place of the system's: a device
# written into is no change; a device replaced by a rename, as a save does it, a file whose mode
# changed and a file removed are each named and fail the run, and the folder stays as it was.
# Needs root (a mount namespace); skipped (77) otherwise.
set -u
sealed=$(realpath "$(dirname "$0")/../../tools/run-sealed")
[ "$(id -u)" -eq 0 ] && unshare --mount true 2>/dev/null || exit 77
folder=$(mktemp -d "${TMPDIR:-/tmp}/kinsmith-sealed-test.XXXXXX") || exit 1
trap 'rm -rf "$folder"' EXIT
system=$folder/system
mkdir "$system"
mknod -m 666 "$system/null" c 1 3
echo "root:x:0:0::/root:/bin/sh" >"$system/passwd"
echo kept >"$system/kept"
failures=0

state() {
    stat -c '%n %i %F %a %s' "$system"/* | sort
}
before=$(state)

# expect STATUS PATTERN COMMAND: the sealed run ends with STATUS and, unless PATTERN is empty,
# says PATTERN; the sealed folder is as it was.
expect() {
    status=$1 pattern=$2
    shift 2
    output=$(KINSMITH_SEALED_FOLDERS=$system "$sealed" sh -c "$*" 2>&1)
    got=$?
    if [ "$got" -ne "$status" ]; then
        echo "FAIL: '$*' ended with $got, not $status: $output"
        failures=$((failures + 1))
    elif [ -n "$pattern" ] && ! printf '%s\n' "$output" | grep -q -- "$pattern"; then
        echo "FAIL: '$*' did not say '$pattern': $output"
        failures=$((failures + 1))
    elif [ "$status" -eq 0 ] && [ -n "$output" ]; then
        echo "FAIL: '$*' said: $output"
        failures=$((failures + 1))
    fi
    if [ "$(state)" != "$before" ]; then
        echo "FAIL: '$*' changed the sealed folder: $(state)"
        failures=$((failures + 1))
    fi
}

expect 0 "" "echo written >$system/null; cat $system/passwd >/dev/null"
expect 3 "$system/null: now a regular file" \
    "echo saved >$system/.npc.tmp && mv $system/.npc.tmp $system/null"
expect 3 "$system/passwd: now a regular file, mode 600" "chmod 600 $system/passwd"
expect 3 "$system/kept: removed" "rm $system/kept"
expect 3 "$system/made: made" "touch $system/made"
expect 5 "$system/passwd" "echo x >>$system/passwd; exit 5" # the command's own status wins
expect 5 "" "exit 5"
[ "$failures" -eq 0 ] && echo "PASS: every change named and thrown away"
[ "$failures" -eq 0 ]
