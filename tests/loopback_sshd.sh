# Sourced by the tests that need a real ssh server: openssh's sshd on a
# loopback port, with its default limits, run as the current user with a
# throwaway host key, user key and authorized-keys file, all in a directory
# of the test's own, so that nothing of the user's own (~/.ssh, the shell's
# startup files, the system's sshd and its keys) is read or touched.
#
# loopback_sshd_start DIR HOST...: starts sshd with its files in DIR (which
# must exist and be empty) and writes DIR/bin/ssh, which runs ssh with a
# config of its own in which each HOST is an alias of 127.0.0.1 at that
# port, logged into as the current user with the throwaway key. A session
# starts in DIR/home with HOME set to it, as a login starts in the home
# directory, with DIR/host_bin first on its PATH (for the programs the
# host is to have) and DIR/host_tmp as its TMPDIR, and runs in the user's
# login shell. Puts sshd's process id in
# loopback_sshd_pid. Returns 1, with the reason on standard error, when
# sshd is not installed or does not start; sshd is not left running then.
#
# loopback_sshd_stop: ends the sshd that loopback_sshd_start started, if
# any, and waits for it. Safe to call more than once, and from a trap.
loopback_sshd_pid=

loopback_sshd_start() {
  lsd_dir=$1
  shift
  lsd_sshd=$(command -v sshd 2>/dev/null) || lsd_sshd=/usr/sbin/sshd
  if [ ! -x "$lsd_sshd" ] || ! command -v ssh >/dev/null 2>&1 ||
    ! command -v ssh-keygen >/dev/null 2>&1; then
    echo "loopback_sshd: openssh-server or openssh-client is not installed" >&2
    return 1
  fi
  # Run as root, sshd wants the directory its service makes at boot for the
  # unprivileged half of each connection.
  if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
    mkdir -p -m 0755 /run/sshd 2>/dev/null || :
  fi
  mkdir "$lsd_dir/home" "$lsd_dir/bin" "$lsd_dir/host_bin" "$lsd_dir/host_tmp"
  ssh-keygen -q -t ed25519 -N '' -C loopback-host -f "$lsd_dir/host_key" &&
    ssh-keygen -q -t ed25519 -N '' -C loopback-user -f "$lsd_dir/user_key" &&
    cp "$lsd_dir/user_key.pub" "$lsd_dir/authorized_keys" || {
    echo "loopback_sshd: ssh-keygen failed" >&2
    return 1
  }
  lsd_user=$(id -un)
  # A free port is found by trying: a few in a range below the ephemeral
  # ports, picked from the process id so that parallel runs differ.
  lsd_try=0
  while [ "$lsd_try" -lt 8 ]; do
    lsd_port=$((20000 + ($$ * 131 + lsd_try * 1009) % 12000))
    lsd_try=$((lsd_try + 1))
    # Only what the test needs is set; every limit (MaxStartups,
    # MaxSessions) keeps its default. StrictModes is off because the
    # files live under /tmp, which any user may write to. HOME is set
    # before the session's shell starts, so that the shell that sshd runs
    # reads the throwaway home's startup files (none), not the user's own.
    cat >"$lsd_dir/sshd_config" <<END
Port $lsd_port
ListenAddress 127.0.0.1
HostKey $lsd_dir/host_key
AuthorizedKeysFile $lsd_dir/authorized_keys
PidFile $lsd_dir/sshd.pid
AllowUsers $lsd_user
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
PrintMotd no
SetEnv HOME=$lsd_dir/home TMPDIR=$lsd_dir/host_tmp
ForceCommand cd '$lsd_dir/home' && PATH='$lsd_dir/host_bin':"\$PATH" && export PATH && exec "\$SHELL" -c "\$SSH_ORIGINAL_COMMAND"
END
    "$lsd_sshd" -D -e -f "$lsd_dir/sshd_config" </dev/null \
      >"$lsd_dir/sshd.log" 2>&1 &
    loopback_sshd_pid=$!
    # Listening, or gone (the port taken, or sshd refusing to run here).
    lsd_wait=0
    while [ "$lsd_wait" -lt 100 ]; do
      if grep -q 'Server listening' "$lsd_dir/sshd.log"; then
        break
      fi
      kill -0 "$loopback_sshd_pid" 2>/dev/null || break
      sleep 0.1
      lsd_wait=$((lsd_wait + 1))
    done
    if grep -q 'Server listening' "$lsd_dir/sshd.log"; then
      break
    fi
    loopback_sshd_stop
    if ! grep -q 'Address already in use' "$lsd_dir/sshd.log"; then
      echo "loopback_sshd: sshd did not start:" >&2
      cat "$lsd_dir/sshd.log" >&2
      return 1
    fi
  done
  if [ -z "$loopback_sshd_pid" ]; then
    echo "loopback_sshd: no free port found" >&2
    return 1
  fi
  printf '[127.0.0.1]:%s %s\n' "$lsd_port" "$(cat "$lsd_dir/host_key.pub")" \
    >"$lsd_dir/known_hosts"
  cat >"$lsd_dir/ssh_config" <<END
Host $*
  HostName 127.0.0.1
  Port $lsd_port
  User $lsd_user
  IdentityFile $lsd_dir/user_key
  IdentitiesOnly yes
  IdentityAgent none
  BatchMode yes
  UserKnownHostsFile $lsd_dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  CheckHostIP no
END
  cat >"$lsd_dir/bin/ssh" <<END
#!/bin/sh
exec '$(command -v ssh)' -F '$lsd_dir/ssh_config' "\$@"
END
  chmod +x "$lsd_dir/bin/ssh"
  # A first login shows that the key, the config and the shell all work.
  lsd_home=$("$lsd_dir/bin/ssh" "$1" pwd </dev/null 2>"$lsd_dir/first_login.err")
  if [ "$lsd_home" != "$lsd_dir/home" ]; then
    echo "loopback_sshd: the first login failed:" >&2
    cat "$lsd_dir/first_login.err" "$lsd_dir/sshd.log" >&2
    loopback_sshd_stop
    return 1
  fi
}

loopback_sshd_stop() {
  if [ -n "$loopback_sshd_pid" ]; then
    kill "$loopback_sshd_pid" 2>/dev/null || :
    wait "$loopback_sshd_pid" 2>/dev/null || :
    loopback_sshd_pid=
  fi
}
