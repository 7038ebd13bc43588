# A screen without a desktop for the scripts that show a window: Xvfb on a free display with
# openbox on it. Sourced by scripts/run, scripts/wine-desktop-run and scripts/dpi-screenshots.
#
#   start_virtual_screen DIR [WIDTHxHEIGHTxDEPTH]   starts both (default 1024x768x24), keeps their
#       process ids in DIR/xvfb.pid and DIR/openbox.pid, their logs beside them and openbox's home
#       in DIR/home, and writes the display, ":N", to DIR/display once openbox has taken over
#   stop_virtual_screen DIR                         ends what start_virtual_screen started in DIR
#
# Only local clients may draw on the screen (-nolisten tcp), and any of them may: a picture of it
# is `import -display :N -window root FILE.png`.

start_virtual_screen() {
  local dir=$1 size=${2:-1024x768x24} fd number=""
  mkdir -p "$dir/home"
  rm -f "$dir/display" "$dir/ready" "$dir/display.fd"
  # Xvfb picks a free display and writes its number once it takes clients.
  exec {fd}>"$dir/display.fd"
  Xvfb -displayfd "$fd" -screen 0 "$size" -nolisten tcp >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  exec {fd}>&-
  for _ in $(seq 100); do
    number=$(tr -d '\n' <"$dir/display.fd" 2>/dev/null || true)
    [[ -n $number ]] && break
    sleep 0.05
  done
  [[ -n $number ]] || { echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2; return 1; }
  DISPLAY=:$number HOME=$dir/home XDG_CONFIG_HOME=$dir/home/config XDG_CACHE_HOME=$dir/home/cache \
    openbox --sm-disable --startup "touch $dir/ready" >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
  for _ in $(seq 200); do
    [[ -f $dir/ready ]] && break
    sleep 0.05
  done
  [[ -f $dir/ready ]] || { echo "openbox did not start: $(cat "$dir/openbox.log")" >&2; return 1; }
  echo ":$number" >"$dir/display"
}

stop_virtual_screen() {
  local dir=$1 name
  for name in openbox xvfb; do
    if [[ -f $dir/$name.pid ]]; then
      kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
      rm -f "$dir/$name.pid"
    fi
  done
  rm -f "$dir/display" "$dir/ready" "$dir/display.fd"
}
