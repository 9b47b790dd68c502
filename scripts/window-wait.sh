# Sourced by scripts that start the program on an X display.
# wait_for_window TITLE SECONDS PID: waits until a window of that exact title
# exists; fails when the time runs out or the process PID ends first.
wait_for_window() {
  local title=$1 seconds=$2 pid=$3
  local deadline=$((SECONDS + seconds))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\":"; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  return 1
}
