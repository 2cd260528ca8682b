#!/usr/bin/env bash
# objvenda-server export and import as an administrator runs them: exit codes, what they print,
# and that a dry run or a refused file writes nothing.
set -euo pipefail
server=${1:?path to objvenda-server}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
db="sqlite:$dir/objvenda.db"
fail() { echo "$*"; exit 1; }
count() { sqlite3 "$dir/objvenda.db" "SELECT COUNT(*) FROM METAVNDLOJA"; }

# The seed fills the database; the server stops at once (nothing listens for it).
"$server" --listen 127.0.0.1:0 --db "$db" --init --seed demo 2>/dev/null &
pid=$!
for _ in $(seq 1 100); do [ "$(count 2>/dev/null || echo 0)" -gt 0 ] && break; sleep 0.1; done
kill -TERM "$pid"; wait "$pid" || true

out=$("$server" export "$dir/d.csv" --db "$db" --from 01/03/2026 --to 2026-03-31)
[ "$out" = "exportados para $dir/d.csv: 20 objetivos diários" ] || fail "export: $out"
out=$("$server" export "$dir/all.xlsx" --db "$db" --kind both --from 01/03/2026 --to 31/03/2026)
[ "$out" = "exportados para $dir/all.xlsx: 20 objetivos diários, 5 objetivos por produto" ] \
  || fail "export xlsx: $out"
status=0; "$server" export "$dir/x.csv" --db "$db" --kind both --from 01/03/2026 --to 31/03/2026 \
  2>"$dir/err" || status=$?
[ "$status" -eq 2 ] && grep -q "um só tipo" "$dir/err" || fail "both kinds in CSV: $status"

# The same targets again: nothing to write. Once every stored value changed, refused, every
# line named, nothing written.
out=$("$server" import "$dir/d.csv" --db "$db")
[ "$out" = "nada a gravar: os 20 objetivo(s) diário(s) do arquivo já estão gravados com os mesmos valores" ] \
  || fail "import of the same targets: $out"
sqlite3 "$dir/objvenda.db" "UPDATE METAVNDLOJA SET VRMETAVNDLOJ = VRMETAVNDLOJ + 1"
status=0; "$server" import "$dir/d.csv" --db "$db" --limit 2 >"$dir/out" 2>"$dir/err" || status=$?
[ "$status" -eq 1 ] || fail "import of stored targets: status $status"
grep -q "arquivo recusado: 20 problema(s) em 20 linha(s); nada foi gravado" "$dir/out" || fail "$(cat "$dir/out")"
grep -q "^linha 2: Já existe objetivo gravado" "$dir/err" || fail "$(cat "$dir/err")"
grep -q "e mais 18 problema(s)" "$dir/err" || fail "$(cat "$dir/err")"

sqlite3 "$dir/objvenda.db" "UPDATE METAVNDLOJA SET VRMETAVNDLOJ = 1"
out=$("$server" import "$dir/all.xlsx" --db "$db" --replace --dry-run)
[ "$out" = "arquivo válido: 20 objetivo(s) diário(s) (0 novo(s), 20 alterado(s); 0 sem alteração); nada foi gravado (--dry-run)" ] \
  || fail "dry run: $out"
[ "$(sqlite3 "$dir/objvenda.db" "SELECT SUM(VRMETAVNDLOJ) FROM METAVNDLOJA")" = "20.0" ] \
  || fail "the dry run wrote"
out=$("$server" import "$dir/all.xlsx" --db "$db" --replace)
case "$out" in "importados 20 objetivo(s) diário(s) (0 novo(s), 20 alterado(s); 0 sem alteração); lote "????????????????????????????????) ;;
  *) fail "import: $out" ;; esac
[ "$(sqlite3 "$dir/objvenda.db" "SELECT COUNT(*) FROM METAVNDLOJA WHERE VRMETAVNDLOJ = 1")" = 0 ] \
  || fail "replace left old values"
# The import is one batch, in the name of who ran the command; undoing it puts the values it
# replaced back.
batch=${out##* }
[ "$(sqlite3 "$dir/objvenda.db" "SELECT CDUSUARIO LIKE 'sistema:%' FROM LOTEMETA WHERE NRLOTE = '$batch'")" = 1 ] \
  || fail "the batch does not name who imported"
out=$("$server" undo "$batch" --db "$db")
[ "$out" = "lote $batch desfeito: 20 registros" ] || fail "undo: $out"
[ "$(sqlite3 "$dir/objvenda.db" "SELECT COUNT(*), SUM(VRMETAVNDLOJ) FROM METAVNDLOJA")" = "20|20.0" ] \
  || fail "the undo did not put the replaced values back"

head -c 3000 /dev/urandom >"$dir/junk.xlsx"
status=0; "$server" import "$dir/junk.xlsx" --db "$db" 2>"$dir/err" || status=$?
[ "$status" -eq 1 ] && grep -q "incompleto ou corrompido" "$dir/err" || fail "junk: $status $(cat "$dir/err")"

# Actual sales: a bad file refused naming its lines, nothing written; a good one loaded as one
# load named after the file.
sales() { sqlite3 "$dir/objvenda.db" "SELECT COUNT(*) FROM VNDREALLOJA"; }
before=$(sales)
printf 'Filial;Loja;Data;Realizado;Cupons\n0001;1;01/02/2026;10;1\n0001;1;02/02/2026;abc;\n0001;1;31/02/2026;5;\n' >"$dir/bad.csv"
status=0; "$server" import-sales "$dir/bad.csv" --db "$db" >"$dir/out" 2>"$dir/err" || status=$?
[ "$status" -eq 1 ] || fail "import-sales of a bad file: status $status"
grep -q "arquivo recusado: 2 problema(s) em 3 linha(s); nada foi gravado" "$dir/out" || fail "$(cat "$dir/out")"
grep -q '^linha 3: Realizado não numérico: "abc".$' "$dir/err" || fail "$(cat "$dir/err")"
grep -q '^linha 4: Data inexistente: "31/02/2026".$' "$dir/err" || fail "$(cat "$dir/err")"
[ "$(sales)" = "$before" ] || fail "a refused file of sales wrote"
printf 'Filial;Loja;Data;Realizado;Cupons\n0001;1;01/02/2026;10;1\n0001;1;02/02/2026;12,5;\n' >"$dir/good.csv"
out=$("$server" import-sales "$dir/good.csv" --db "$db")
case "$out" in "importados 2 dia(s) de loja e 0 produto(s) do mês; carga "*) ;; *) fail "import-sales: $out" ;; esac
[ "$(sqlite3 "$dir/objvenda.db" "SELECT DSARQUIVO, NMORIGEM FROM CARGAVNDREAL WHERE NRCARGA = '${out##* }'")" = "good.csv|objvenda-server import-sales" ] \
  || fail "the load does not name its file"
echo "ok"
