#!/bin/sh
# Starts or stops the wineserver that the tests under Wine share.
#   wine_server.sh start|stop PREFIX WINESERVER... -- WINE...
# start makes the prefix's directory, leaves a persistent server in it and
# boots the prefix, whose system processes (winedevice.exe and the like)
# live as long as the server: they get no output of a test's to hold open.
# A server that already runs there (status 2) is kept. stop ends it, and
# them, after the last test; a server that is gone already (status 1: none
# runs there) is as good, so that the tests may run again and again
# (ctest --repeat), each time with a server of their own.
what=$1
prefix=$2
shift 2
server=
while [ $# -gt 0 ] && [ "$1" != -- ]; do server="$server $1"; shift; done
shift
case $what in
start)
  mkdir -p "$prefix" || exit 1
  $server -p </dev/null >/dev/null 2>&1
  status=$?
  [ $status -eq 2 ] && echo "the server was already running" && status=0
  [ $status -eq 0 ] || exit $status
  exec "$@" wineboot </dev/null >/dev/null 2>&1 ;;
stop)
  $server -k
  status=$?
  [ $status -eq 1 ] && echo "no server was running" && status=0
  exit $status ;;
*) echo "usage: wine_server.sh start|stop PREFIX WINESERVER... -- WINE..." >&2
   exit 2 ;;
esac
