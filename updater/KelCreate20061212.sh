#!/bin/sh
# Builds the base schema and the update catalogue of a new company database
# in its schema mirt, logging in as the company's role.
#
#   KelCreate20061212.sh SERVER COMPANY
#
# The role's password comes in PGPASSWORD, the port in PGPORT; nothing
# secret is taken from the command line.
set -eu
if [ "$#" -ne 2 ]; then
  echo "użycie: $0 SERWER NAZWA_PODMIOTU" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
exec "$here/kel_install_company" --host "$1" --company "$2"
