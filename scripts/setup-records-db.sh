#!/usr/bin/env bash
# Sets up the shared station records on this machine's PostgreSQL server:
# a role for the stations and a database it owns (the stations create the
# tables on first use). Run on the database server, as root or a user who
# may sudo; prints the location to give every station and the ~/.pgpass line.
#
#   scripts/setup-records-db.sh [ROLE] [DATABASE]     (default: station records)
#
# The password is read from STATION_DB_PASSWORD, else made up here. Stations
# on other PCs also need the server to listen on the network
# (listen_addresses in postgresql.conf) and a pg_hba.conf line such as
#   host  records  station  192.168.1.0/24  scram-sha-256
set -euo pipefail

role="${1:-station}"
database="${2:-records}"
port="${PGPORT:-5432}"
host="$(hostname -f 2>/dev/null || hostname)"
password="${STATION_DB_PASSWORD:-$(head -c 18 /dev/urandom | base64 | tr -d '/+=')}"

case "$role$database" in
  *[!a-z0-9_]*) echo "role and database: lower-case letters, digits and _ only" >&2; exit 2 ;;
esac

as_postgres() {
  if [ "$(id -un)" = postgres ]; then "$@"
  elif [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"
  else sudo -u postgres "$@"; fi
}

if ! as_postgres psql -p "$port" -Atqc 'SELECT 1' >/dev/null; then
  echo "The PostgreSQL server on port $port does not answer; install and start it:" >&2
  echo "  sudo apt-get install postgresql && sudo systemctl start postgresql" >&2
  echo "(where there is no systemd, start it with: sudo pg_ctlcluster 15 main start)" >&2
  exit 1
fi

if [ "$(as_postgres psql -p "$port" -Atqc "SELECT 1 FROM pg_roles WHERE rolname = '$role'")" = 1 ]; then
  echo "Role $role exists; its password is set anew." >&2
else
  as_postgres createuser -p "$port" --no-superuser --no-createdb --no-createrole "$role"
fi
# Through standard input, so the password shows in no process list.
as_postgres psql -p "$port" -q -v ON_ERROR_STOP=1 -v role="$role" -v password="$password" <<'SQL'
SET password_encryption = 'scram-sha-256';
ALTER ROLE :"role" LOGIN PASSWORD :'password';
SQL
if [ "$(as_postgres psql -p "$port" -Atqc "SELECT 1 FROM pg_database WHERE datname = '$database'")" != 1 ]; then
  as_postgres createdb -p "$port" --owner "$role" --encoding UTF8 "$database"
fi

cat <<EOF2
The shared records are ready.

Give every station this records location; on this machine itself:
  postgresql://$role@localhost:$port/$database
from the other PCs:
  postgresql://$role@$host:$port/$database

and put this line (for either host) into ~/.pgpass of the user running each
station (then: chmod 600 ~/.pgpass), or set PGPASSWORD to the password:
  *:$port:$database:$role:$password
EOF2
