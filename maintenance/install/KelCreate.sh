#!/bin/sh
# Creates the company's role and database on the PostgreSQL server that the
# system's packages installed, for the installation front end.
#
#   KelCreate.sh HOST COMPANY SERVER_FOLDER - - DATA_FOLDER PORT
#
# The server administrator's (postgres) password comes in PGPASSWORD, the
# company role's password in KEL_COMPANY_PASSWORD; the two "-" stand where
# a password never goes: on the command line. The role is no superuser; it
# owns its database and the company's schema.
set -u
if [ "$#" -ne 7 ]; then
  echo "użycie: $0 SERWER FIRMA KATALOG_SERWERA - - KATALOG_DANYCH PORT" >&2
  exit 2
fi
host=$1 company=$2 server=$3 data=$6 port=$7
if [ "$4" != "-" ] || [ "$5" != "-" ]; then
  echo "Hasło administratora serwera podaje się tylko w zmiennej PGPASSWORD, nie w wierszu poleceń." >&2
  exit 2
fi
if [ -z "${PGPASSWORD:-}" ]; then
  echo "Brak hasła administratora serwera (zmienna PGPASSWORD)." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)

# A server that does not answer is named plainly, with what to do.
for probe in "$server/bin/pg_isready" /usr/lib/postgresql/15/bin/pg_isready; do
  if [ -x "$probe" ]; then
    "$probe" -q -h "$host" -p "$port" -t 10
    if [ "$?" -ge 2 ]; then
      echo "Serwer bazy danych PostgreSQL nie odpowiada ($host, port $port)." >&2
      echo "Zainstaluj serwer z pakietu systemu postgresql-15 (programy w $server, dane w $data)," >&2
      echo "ustaw w nim port $port i hasło użytkownika postgres, uruchom go i powtórz instalację." >&2
      exit 3
    fi
    break
  fi
done

PGHOST=$host PGPORT=$port PGUSER=postgres
export PGHOST PGPORT PGUSER
exec "$here/kel_create_company" "$company"
