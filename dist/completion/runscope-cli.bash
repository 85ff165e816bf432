# bash completion for runscope-cli: commands, their words and options, files and folders.
_runscope_cli()
{
    local cur prev words cword
    _init_completion || return
    local commands="load open page report render interact remote compare index help"
    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${words[1]}
    case $prev in
        --out | --temp | --stylesheets | --program-dir)
            if [[ $command == render || $command == interact || $command == compare ]] && [[ $prev == --out ]]; then
                _filedir png
            else
                _filedir -d
            fi
            return ;;
        --script | --known-hosts) _filedir; return ;;
        --on-error) COMPREPLY=($(compgen -W "ok cancel" -- "$cur")); return ;;
        --size | --channels | --view | --host | --port | --user | --db | --jobs) return ;;
    esac
    if [[ $cur == -* ]]; then
        local options="--help"
        case $command in
            load) options+=" --expert --on-error --summary" ;;
            open) options+=" --temp --expert" ;;
            page) options+=" --out --stylesheets --latest3 --expert" ;;
            report) options+=" --program-dir" ;;
            render) options+=" --out --size --channels --view --fit --max-y --expert" ;;
            interact) options+=" --script --size --channels --view --fit --max-y --expert --out" ;;
            remote) options+=" --temp --expert --host --port --user --known-hosts" ;;
            compare) options+=" --size --out" ;;
            index) options+=" --db --jobs --json --csv" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
        help) ((cword == 2)) && COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
        page) ((cword == 2)) && { COMPREPLY=($(compgen -W "commandlog errorlogs method config" -- "$cur")); return; } ;;
        report) ((cword == 2)) && { COMPREPLY=($(compgen -W "summary flushair ticket" -- "$cur")); return; } ;;
        remote) ((cword == 2)) && { COMPREPLY=($(compgen -W "list fetch" -- "$cur")); return; }
                ((cword == 3)) && { COMPREPLY=($(compgen -W "cust internal internal-sj" -- "$cur")); return; } ;;
        index) ((cword == 2)) && { COMPREPLY=($(compgen -W "add find trend" -- "$cur")); return; } ;;
        open) _filedir '@(zip|txt)'; return ;;
    esac
    _filedir -d
}
complete -F _runscope_cli runscope-cli
