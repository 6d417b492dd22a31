#!/usr/bin/env bash
# bash check_completion.bash COMPLETION FOLDER
# Loads bash-completion and vexlor-cli's COMPLETION, then checks what it offers for a few command
# lines, with FILE completed in FOLDER (where a .flv file, a .txt file and a folder are made).
set -u
loader=/usr/share/bash-completion/bash_completion
if [[ ! -r $loader ]]; then
    echo "$loader is missing: install bash-completion"
    exit 1
fi
source "$loader"
source "$1"
# compopt acts only inside a completion that bash itself runs.
compopt() { :; }
cd "$2" || exit 1
mkdir -p clips
touch clip.flv notes.txt

failed=0
# expect WANT LINE WORD...: completing LINE, which bash split into the WORDs (the last is the one
# completed), offers WANT, the words sorted and joined by blanks.
expect() {
    local want=$1 line=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _vexlor_cli vexlor-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "completing \"$line\": offered \"$got\", expected \"$want\""
        failed=1
    fi
}

expect '--lang' 'vexlor-cli --la' vexlor-cli --la
expect '--repair --resync' 'vexlor-cli --re' vexlor-cli --re
expect '--help --hex --hex-all' 'vexlor-cli --he' vexlor-cli --he
expect 'en zh' 'vexlor-cli --lang ' vexlor-cli --lang ''
expect 'zh' 'vexlor-cli --lang=z' vexlor-cli --lang = z
expect 'http:// https:// rtmp://' 'vexlor-cli --capture ' vexlor-cli --capture ''
expect 'http:// https://' 'vexlor-cli --capture h' vexlor-cli --capture h
expect 'rtmp://' 'vexlor-cli --capture=r' vexlor-cli --capture = r
expect '-V' 'vexlor-cli -V' vexlor-cli -V
expect '' 'vexlor-cli --seconds ' vexlor-cli --seconds ''
expect '--follow' 'vexlor-cli --fo' vexlor-cli --fo
expect '--quiet' 'vexlor-cli --q' vexlor-cli --q
expect '--seconds --split --step --summary' 'vexlor-cli --s' vexlor-cli --s
expect '--timeline' 'vexlor-cli --ti' vexlor-cli --ti
expect '' 'vexlor-cli --timeline --step ' vexlor-cli --timeline --step ''
expect '' 'vexlor-cli --follow --idle ' vexlor-cli --follow --idle ''
expect 'clip.flv clips' 'vexlor-cli --json ' vexlor-cli --json ''
expect 'clip.flv clips' 'vexlor-cli -- ' vexlor-cli -- ''
exit $failed
