#!/usr/bin/env bash
# printer_queue_test.sh LINEWRIGHT EXAMPLES: prints the example projects with
# `linewright print` to a real CUPS queue whose backend (cups-pdf) writes each
# job as a PDF file, then reads those files back with pdfinfo and pdftotext.
#
# Needs root: cupsd and the cups-pdf backend run as root. Uses the scheduler
# that is running, or starts /usr/sbin/cupsd for the run and stops it at the
# end. The queue (LwTest<pid>) and its cups-pdf settings file are made for this
# run and removed at the end, whatever happens. The default printer is changed
# (and put back) only on a scheduler this script started.
#
# Exit: 0 every case passed, 1 a case failed, 2 wrong arguments,
# 77 cannot run here (CTest reports it as skipped).
set -euo pipefail

name=printer_queue
if (($# != 2)); then
  echo "usage: $0 LINEWRIGHT EXAMPLES_DIR" >&2
  exit 2
fi

skip() {
  echo "$name: skipped: $*"
  exit 77
}
die() {
  echo "$name: $*" >&2
  exit 1
}

backend=/usr/lib/cups/backend/cups-pdf
[[ "$(id -u)" == 0 ]] || skip "needs root (cupsd and the cups-pdf backend run as root)"
[[ -x /usr/sbin/cupsd ]] || skip "/usr/sbin/cupsd is missing (package cups)"
[[ -e "$backend" ]] || skip "$backend is missing (package printer-driver-cups-pdf)"
for program in lpstat lpadmin pdfinfo pdftotext; do
  command -v "$program" >/dev/null || skip "$program is missing (packages cups-client, poppler-utils)"
done

linewright="$(realpath -e -- "$1" 2>/dev/null)" || die "no such program: $1"
examples="$(realpath -e -- "$2" 2>/dev/null)" || die "no such directory: $2"
[[ -x "$linewright" ]] || die "not an executable: $linewright"
for project in vb4/OrderDesk.vbp vb3/TALLY.MAK; do
  [[ -f "$examples/$project" ]] || die "example project missing: $examples/$project"
done

# cupsd runs a backend that is not root-owned mode 0700 as user lp; cups-pdf
# then cannot write, yet the job still "completes" with no PDF. The package's
# install sets that mode, so another one means a damaged set-up: say how to
# repair it rather than change a system file from a test.
backend_mode="$(stat -c '%U:%G %a' "$backend")"
if [[ "$backend_mode" != "root:root 700" ]]; then
  die "$backend is $backend_mode; cups-pdf only writes PDFs when it is root:root 700" \
    "(fix: chown root:root $backend && chmod 0700 $backend)"
fi

export LC_ALL=C
# The default printer is what the test sets, not the caller's choice.
unset PRINTER LPDEST

queue="LwTest$$"
device_name="lwtest$$"
pdf_conf="/etc/cups/cups-pdf-$device_name.conf"
error_log="$(awk '$1 == "ErrorLog" { print $2 }' /etc/cups/cups-files.conf 2>/dev/null || true)"
error_log="${error_log:-/var/log/cups/error_log}"
# The log is shared: a failure shows only what this run added to it.
log_start=$(($(wc -l <"$error_log" 2>/dev/null || echo 0) + 1))

work="$(mktemp -d "${TMPDIR:-/tmp}/lw_printer_queue.XXXXXX")"
out="$work/pdf"
cupsd_log="$work/cupsd.log"
cupsd_pid=""
queue_added=0
old_default=""
default_changed=0

cleanup() {
  local status=$?
  set +e
  if ((default_changed)) && [[ -n "$old_default" ]]; then
    lpadmin -d "$old_default" >/dev/null 2>&1
  fi
  if ((queue_added)); then
    lpadmin -x "$queue" >/dev/null 2>&1 || echo "$name: could not remove queue $queue" >&2
  fi
  rm -f "$pdf_conf"
  if [[ -n "$cupsd_pid" ]]; then
    kill -TERM "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

scheduler_running() { [[ "$(lpstat -r 2>/dev/null || true)" == "scheduler is running" ]]; }

# --- scheduler --------------------------------------------------------------

if scheduler_running; then
  echo "$name: using the running scheduler"
else
  /usr/sbin/cupsd -f >"$cupsd_log" 2>&1 &
  cupsd_pid=$!
  for ((i = 0; i < 50; i++)); do
    scheduler_running && break
    if ! kill -0 "$cupsd_pid" 2>/dev/null; then
      wait "$cupsd_pid" 2>/dev/null || true
      cupsd_pid=""
      # Another run may have started one in the meantime.
      scheduler_running && break
      cat "$cupsd_log" >&2
      die "cupsd exited at start (log above; error log $error_log)"
    fi
    sleep 0.2
  done
  if ! scheduler_running; then
    cat "$cupsd_log" >&2
    die "cupsd did not answer within 10 s (its output above; error log $error_log)"
  fi
  if [[ -n "$cupsd_pid" ]]; then
    echo "$name: started cupsd (pid $cupsd_pid)"
  else
    echo "$name: using a scheduler started meanwhile by someone else"
  fi
fi

# --- the test queue ---------------------------------------------------------

mkdir -p "$out" "$work/xdg"
chmod 0700 "$work/xdg"
cp -r "$examples/vb4" "$examples/vb3" "$work/"
# A missing options file: the listings use the defaults.
export LINEWRIGHT_INI="$work/none.ini"
export XDG_RUNTIME_DIR="$work/xdg"

# The device cups-pdf:/NAME makes the backend read cups-pdf-NAME.conf: this
# run's own output folder, and the job id in every file name (Label 2).
printf 'Out %s\nLabel 2\n' "$out" >"$pdf_conf"
queue_added=1
if ! lpadmin -p "$queue" -E -v "cups-pdf:/$device_name" -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd \
  -o pdftops-renderer-default=pdftocairo -o printer-error-policy=abort-job >"$work/lpadmin.log" 2>&1; then
  cat "$work/lpadmin.log" >&2
  die "lpadmin could not add queue $queue"
fi
echo "$name: queue $queue writes to $out"

# --- helpers ----------------------------------------------------------------

reason=""
because() {
  reason="$*"
  return 1
}

# job_ids: the ids of every job of the queue, done or not, in order.
job_ids() {
  local listing
  listing="$(lpstat -W all -o "$queue")" || return 1
  awk -v prefix="$queue-" 'index($1, prefix) == 1 { print substr($1, length(prefix) + 1) }' <<<"$listing" | sort -n
}

# new_ids BEFORE AFTER: the ids in AFTER that are not in BEFORE.
new_ids() {
  awk 'NR == FNR { seen[$1] = 1; next } NF && !seen[$1]' <(printf '%s\n' "$1") <(printf '%s\n' "$2")
}

# run_print ARGS...: runs `linewright print ARGS` in the work folder; sets
# rc, stdout_text and stderr_text.
run_print() {
  rc=0
  (cd "$work" && "$linewright" print "$@") >"$work/stdout" 2>"$work/stderr" || rc=$?
  stdout_text="$(cat "$work/stdout")"
  stderr_text="$(cat "$work/stderr")"
}

# pdf_of ID: the PDF of job ID (cups-pdf names it after the title; only the
# ending is reliable).
pdf_of() {
  local files=("$out"/*-job_"$1".pdf)
  [[ -f "${files[0]}" ]] && printf '%s\n' "${files[0]}"
}

queue_stuck=""

# wait_for_jobs IDS: until the queue is empty and every job has its PDF,
# 30 s at most.
wait_for_jobs() {
  local id pending i
  for ((i = 0; i < 150; i++)); do
    pending="$(lpstat -o "$queue" 2>/dev/null || true)"
    if [[ -z "$pending" ]]; then
      local all=1
      for id in $1; do pdf_of "$id" >/dev/null || all=0; done
      ((all)) && return 0
    fi
    sleep 0.2
  done
  if [[ -n "$pending" ]]; then
    because "jobs still queued after 30 s: $pending"
  else
    because "the queue emptied but not every job ($1) has a PDF in $out (cups-pdf log: /var/log/cups/cups-pdf-*_log)"
  fi
}

# A line of code of each listing, to find in its PDF.
declare -A code_line=(
  [MainFrm.frm]='Private Sub cmdTotal_Click()'
  [Orders.bas]='Public OrderCount As Integer'
  [Report.bas]='Public Sub ShowOrders()'
  [MAIN.FRM]='Sub cmdAdd_Click ()'
  [UTIL.BAS]='Global Total As Long'
)

# print_case PRINTER ARGS LISTINGS: `linewright print [--printer PRINTER]
# ARGS` (no --printer when PRINTER is empty) must print the LISTINGS, in
# order, one job each on the test queue, and say so with their page counts.
# The cases run as `if` conditions, where errexit is off: each check returns.
print_case() {
  local printer="$1" args listings
  read -ra args <<<"$2"
  read -ra listings <<<"$3"
  local project_file="${args[0]##*/}"
  [[ -z "$queue_stuck" ]] || { because "not run: the queue was stuck in an earlier case"; return; }
  local before after
  before="$(job_ids)" || { because "lpstat cannot list the jobs of $queue"; return; }
  run_print ${printer:+--printer "$printer"} "${args[@]}"
  ((rc == 0)) || { because "exit $rc, stderr: $stderr_text"; return; }

  local -a reported id_list
  mapfile -t reported <<<"$stdout_text"
  ((${#reported[@]} == ${#listings[@]})) ||
    { because "printed ${#reported[@]} lines, expected ${#listings[@]}: $stdout_text"; return; }
  after="$(job_ids)" || { because "lpstat cannot list the jobs of $queue"; return; }
  mapfile -t id_list < <(new_ids "$before" "$after")
  ((${#id_list[@]} == ${#listings[@]})) ||
    { because "${#id_list[@]} new jobs on $queue (ids: ${id_list[*]:-none}), expected ${#listings[@]}"; return; }
  if ! wait_for_jobs "${id_list[*]}"; then
    queue_stuck=1
    return 1
  fi

  local k listing pages pdf pdf_pages text want
  for ((k = 0; k < ${#listings[@]}; k++)); do
    listing="${listings[k]}"
    [[ "${reported[k]}" =~ ^"$listing: "([0-9]+)" page"s?" to $queue"$ ]] ||
      { because "line $((k + 1)) is '${reported[k]}', expected '$listing: N pages to $queue'"; return; }
    pages="${BASH_REMATCH[1]}"
    pdf="$(pdf_of "${id_list[k]}")"
    pdf_pages="$(pdfinfo "$pdf" 2>/dev/null | awk '$1 == "Pages:" { print $2 }')"
    [[ "$pdf_pages" =~ ^[1-9][0-9]*$ ]] || { because "$pdf: pdfinfo reads no pages"; return; }
    ((pdf_pages == pages)) || { because "$listing: $pdf has $pdf_pages pages, linewright said $pages"; return; }
    text="$(pdftotext "$pdf" - 2>/dev/null)" || { because "$pdf: pdftotext cannot read it"; return; }
    for want in "$listing ($project_file)" "Page 1" "${code_line[$listing]}"; do
      grep -qF -- "$want" <<<"$text" || { because "job ${id_list[k]} ($pdf) lacks '$want'"; return; }
    done
  done
}

# refused_case PRINTER ARGS MESSAGE...: `linewright print --printer PRINTER
# ARGS` (no --printer when PRINTER is empty) must exit 2 with every MESSAGE on
# stderr, print nothing on stdout and queue no job.
refused_case() {
  local printer="$1" args
  read -ra args <<<"$2"
  shift 2
  local before after queued message
  before="$(job_ids)" || { because "lpstat cannot list the jobs of $queue"; return; }
  run_print ${printer:+--printer "$printer"} "${args[@]}"
  ((rc == 2)) || { because "exit $rc, expected 2 (stdout: $stdout_text; stderr: $stderr_text)"; return; }
  for message in "$@"; do
    [[ "$stderr_text" == *"$message"* ]] || { because "stderr is '$stderr_text', expected '$message' in it"; return; }
  done
  [[ -z "$stdout_text" ]] || { because "printed on stdout: $stdout_text"; return; }
  after="$(job_ids)" || { because "lpstat cannot list the jobs of $queue"; return; }
  queued="$(new_ids "$before" "$after")"
  [[ -z "$queued" ]] || { because "jobs were queued: $queued"; return; }
}

passed=0
failed=0
skipped=0
report() {
  local label="$1"
  shift
  if "$@"; then
    echo "ok    $label"
    passed=$((passed + 1))
  else
    echo "FAIL  $label: $reason"
    failed=$((failed + 1))
  fi
}
skip_case() {
  echo "skip  $1: $2"
  skipped=$((skipped + 1))
}

# --- cases ------------------------------------------------------------------

# 1, 2: label | arguments | the listings printed, in order, named as the
# files on disk spell them.
print_cases=(
  "1 whole project (VB4)|vb4/OrderDesk.vbp|MainFrm.frm Orders.bas Report.bas"
  "1 whole project (VB3, CRLF)|vb3/TALLY.MAK|MAIN.FRM UTIL.BAS"
  "2 one file|vb4/OrderDesk.vbp orders.bas|Orders.bas"
  "2 one file, named in other case|vb3/TALLY.MAK UTIL.BAS|UTIL.BAS"
)
for row in "${print_cases[@]}"; do
  IFS='|' read -r label args listings <<<"$row"
  report "case $label" print_case "$queue" "$args" "$listings"
done

# 3: refused before anything is queued:
# label | printer | arguments | what stderr holds (one or more, split by |).
refused_cases=(
  "3 unknown printer|NoSuchPrinter$$|vb4/OrderDesk.vbp|linewright: NoSuchPrinter$$: cannot print: no such printer (printers: |$queue"
  "3 unknown file among known ones|$queue|vb4/OrderDesk.vbp orders.bas nosuch.bas|linewright: nosuch.bas: not a file of the project vb4/OrderDesk.vbp"
)
for row in "${refused_cases[@]}"; do
  IFS='|' read -r label printer args messages <<<"$row"
  IFS='|' read -ra wanted <<<"$messages"
  report "case $label" refused_case "$printer" "$args" "${wanted[@]}"
done

# 4: no --printer: the default printer.
old_default="$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')"
if [[ -z "$old_default" ]]; then
  report "case 4 no default printer" refused_case "" vb4/OrderDesk.vbp \
    "linewright: cannot print: there is no default printer; name one with --printer (" "$queue"
else
  skip_case "case 4 no default printer" "the scheduler has one ($old_default)"
fi
if [[ -z "$cupsd_pid" ]]; then
  skip_case "case 4 default printer" "would change the default of a scheduler this test did not start"
else
  # The scheduler's own default (lpstat -d may show one from lpoptions): the
  # one to put back at the end.
  old_default="$(sed -n 's/^<DefaultPrinter \(.*\)>$/\1/p' /etc/cups/printers.conf 2>/dev/null || true)"
  default_changed=1
  lpadmin -d "$queue" >/dev/null 2>&1 || true
  if [[ "$(lpstat -d 2>/dev/null)" != "system default destination: $queue" ]]; then
    skip_case "case 4 default printer" "lpadmin -d did not make $queue the default ($(lpstat -d 2>&1))"
  else
    report "case 4 default printer" print_case "" "vb4/OrderDesk.vbp report.bas" Report.bas
  fi
fi

echo "$name: $passed passed, $failed failed, $skipped skipped"
if ((failed)); then
  echo "$name: scheduler's error log: $error_log (lines of this run below)"
  tail -n "+$log_start" "$error_log" 2>/dev/null | tail -n 40 || true
  if [[ -n "$cupsd_pid" ]]; then
    echo "$name: output of the cupsd started here:"
    cat "$cupsd_log" 2>/dev/null || true
  fi
  echo "$name: jobs of $queue:"
  lpstat -W all -l -o "$queue" 2>/dev/null || true
  exit 1
fi
