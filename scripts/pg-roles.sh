#!/usr/bin/env bash
# Creates the two PostgreSQL roles of a multi-user objvenda database, or brings their rights up to
# date (safe to run again). Run it as the owner of the database, after `objvenda-server --init`:
#
#   bash scripts/pg-roles.sh postgresql://OWNER@HOST:PORT/objvenda [SHELL_ROLE] [SERVER_ROLE]
#
# SHELL_ROLE (default objvenda_leitura): what the shells sign in to the database with for their
#   lookups. It reads FILIAL, LOJA and PRODUTO and nothing else: no targets, users or sessions.
# SERVER_ROLE (default objvenda_servidor): what objvenda-server runs as (without --init). It reads
#   and writes the rows of every objvenda table, but cannot change the schema.
# Both roles are created with LOGIN and no password; give each one with psql's \password (it
# sends only a hash), and let pg_hba.conf ask for it (scram-sha-256).
set -euo pipefail
url=${1:?postgresql:// URL of the objvenda database, as its owner}
shell_role=${2:-objvenda_leitura}
server_role=${3:-objvenda_servidor}
for r in "$shell_role" "$server_role"; do
  [[ $r =~ ^[a-z_][a-z0-9_]*$ ]] || { echo "role names are lower-case letters, digits and _: $r" >&2; exit 2; }
done

psql "$url" -v ON_ERROR_STOP=1 -q -v shell_role="$shell_role" -v server_role="$server_role" <<'SQL'
SELECT format('CREATE ROLE %I LOGIN', r) FROM unnest(ARRAY[:'shell_role', :'server_role']) AS r
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) \gexec
SELECT format('GRANT CONNECT ON DATABASE %I TO %I, %I', current_database(), :'shell_role',
              :'server_role') \gexec
GRANT USAGE ON SCHEMA public TO :"shell_role", :"server_role";
REVOKE CREATE ON SCHEMA public FROM PUBLIC;

REVOKE ALL ON ALL TABLES IN SCHEMA public FROM :"shell_role";
GRANT SELECT ON FILIAL, LOJA, PRODUTO TO :"shell_role";

-- Every table of the schema, so that a table a newer --init adds is granted when this runs again;
-- the version table is the schema's own.
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO :"server_role";
REVOKE INSERT, UPDATE, DELETE ON OBJV_SCHEMA_VERSION FROM :"server_role";
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO :"server_role";
-- The audit trail only grows: the server may add to it, never rewrite it.
REVOKE UPDATE, DELETE ON AUDITMETAVND FROM :"server_role";
SQL
echo "roles $shell_role (consultas dos shells) e $server_role (servidor) prontos"
