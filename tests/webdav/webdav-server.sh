#!/usr/bin/env bash
# Starts a WebDAV server for the store's tests, in the foreground, on a port given by the caller:
#   webdav-server.sh apache|rclone|rclone-plain|hostile WORKDIR PORT USER PASSWORD
# WORKDIR/root is the served folder, WORKDIR/tls holds a certificate authority made here and now
# (ca.pem is what a client trusts) and the server's certificate for localhost and 127.0.0.1.
# Apache logs each request's host and whether it carried a password to
# WORKDIR/run/access.log, and redirects /moved/ to its root and /elsewhere/ to 127.0.0.1.
# Apache runs its own instance from a configuration in WORKDIR (own pid, lock database, mutexes
# and logs), so it needs no system service; started by root it serves as nobody:nogroup, which
# then owns the served folder. The caller starts this in a process group of its own and kills
# the group, so the server's children go with it.
set -euo pipefail
kind="$1"
work="$2"
port="$3"
user="$4"
password="$5"

mkdir -p "$work/root" "$work/tls" "$work/run"
tls="$work/tls"
if [ ! -e "$tls/server.pem" ]; then
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=Veldrin test authority" -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$tls/ext.cnf"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 2 -extfile "$tls/ext.cnf" -out "$tls/server.pem" 2>/dev/null
fi

case "$kind" in
apache)
  httpd=""
  for candidate in /usr/sbin/apache2 /usr/sbin/httpd; do
    if [ -x "$candidate" ]; then httpd="$candidate"; break; fi
  done
  [ -n "$httpd" ] || { echo "no Apache httpd found" >&2; exit 127; }
  modules=/usr/lib/apache2/modules
  printf '%s:%s\n' "$user" "$(openssl passwd -apr1 "$password")" >"$work/run/htpasswd"
  run_as=""
  if [ "$(id -u)" -eq 0 ]; then
    # Root's Apache hands its children to an unprivileged account, which must be able to
    # reach and write the served folder and the lock database.
    run_as=$'User nobody\nGroup nogroup'
    chmod 755 "$work"
    chown -R nobody:nogroup "$work/root" "$work/run"
  fi
  cat >"$work/run/httpd.conf" <<EOF
ServerRoot "$work/run"
ServerName localhost
Listen 127.0.0.1:$port
PidFile "$work/run/httpd.pid"
DefaultRuntimeDir "$work/run"
Mutex file:$work/run default
ErrorLog "$work/run/error.log"
LogLevel warn
$run_as
LoadModule mpm_event_module $modules/mod_mpm_event.so
LoadModule authz_core_module $modules/mod_authz_core.so
LoadModule authn_core_module $modules/mod_authn_core.so
LoadModule authn_file_module $modules/mod_authn_file.so
LoadModule auth_basic_module $modules/mod_auth_basic.so
LoadModule authz_user_module $modules/mod_authz_user.so
LoadModule dav_module $modules/mod_dav.so
LoadModule dav_fs_module $modules/mod_dav_fs.so
LoadModule alias_module $modules/mod_alias.so
LoadModule ssl_module $modules/mod_ssl.so
LoadModule socache_shmcb_module $modules/mod_socache_shmcb.so
StartServers 1
ServerLimit 2
ThreadsPerChild 16
MinSpareThreads 1
MaxSpareThreads 32
MaxRequestWorkers 32
# Which host each request named and whether it carried a password, for the redirect tests.
LogFormat "%{Host}i %{Authorization}i %m %U %>s" dav
CustomLog "$work/run/access.log" dav
# One address on the same server and one on another host (127.0.0.1 is not localhost).
Redirect 307 /moved/ https://localhost:$port/
Redirect 307 /elsewhere/ https://127.0.0.1:$port/
SSLEngine on
SSLCertificateFile "$tls/server.pem"
SSLCertificateKeyFile "$tls/server.key"
SSLSessionCache "shmcb:$work/run/ssl_scache(64000)"
DavLockDB "$work/run/davlock"
DocumentRoot "$work/root"
<Directory "$work/root">
  Dav On
  AuthType Basic
  AuthName "Veldrin test"
  AuthBasicProvider file
  AuthUserFile "$work/run/htpasswd"
  Require valid-user
</Directory>
EOF
  exec "$httpd" -d "$work/run" -f "$work/run/httpd.conf" -DFOREGROUND
  ;;
rclone)
  command -v rclone >/dev/null || { echo "no rclone found" >&2; exit 127; }
  # No directory cache: a listing must show a save made beside the server at once.
  exec rclone serve webdav "$work/root" --addr "127.0.0.1:$port" \
    --user "$user" --pass "$password" --cert "$tls/server.pem" --key "$tls/server.key" \
    --dir-cache-time 0s --config /dev/null --log-level ERROR
  ;;
rclone-plain)
  # The same without TLS, for the refusal to send a password unencrypted.
  exec rclone serve webdav "$work/root" --addr "127.0.0.1:$port" \
    --user "$user" --pass "$password" --dir-cache-time 0s --config /dev/null --log-level ERROR
  ;;
hostile)
  # A server that misbehaves as WORKDIR/mode says (see hostile-server.py).
  exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/hostile-server.py" "$port" "$work/root" \
    "$tls/server.pem" "$tls/server.key" "$user" "$password" "$work/mode"
  ;;
*)
  echo "unknown server kind: $kind" >&2
  exit 2
  ;;
esac
