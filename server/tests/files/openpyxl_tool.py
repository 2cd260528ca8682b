"""A second, independent spreadsheet program for the file tests (Debian's openpyxl).

dump FILE  prints every sheet of a workbook: its title, frozen cell and column widths, then one
           line per row with each cell as TYPE:VALUE (s text, d date, n number, - empty).
make FILE  writes a workbook of daily targets the way a spreadsheet program saves one: shared
           strings, a branch code turned into a number, real date cells and a date typed as text,
           a value typed as Brazilian text, and a sheet of notes that is not a target table.
make-sales FILE  the same for actual sales: store-days and a product's month on one sheet, in
           the tables' column names.
"""
import datetime
import sys

import openpyxl


def cell_text(c):
    v = c.value
    if v is None:
        return "-:"
    if isinstance(v, datetime.datetime):
        return "d:" + v.date().isoformat()
    if isinstance(v, (int, float)) and not isinstance(v, bool):
        return "n:" + format(float(v), ".17g")
    return "s:" + str(v)


def dump(path):
    wb = openpyxl.load_workbook(path, read_only=False)
    for ws in wb.worksheets:
        widths = ",".join(
            "%s=%.0f" % (col, ws.column_dimensions[col].width)
            for col in "ABCDE"[: ws.max_column]
        )
        print("sheet %s freeze=%s widths=%s" % (ws.title, ws.freeze_panes, widths))
        for row in ws.iter_rows():
            print("\t".join(cell_text(c) for c in row))


def make(path):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Metas"
    ws.append(["CDLOJA", "Objetivo", "Filial", "Data"])
    ws.append(["12", 1500.25, 1, datetime.datetime(2026, 3, 1)])
    ws.append(["12", "1.234,5", "0001", "02/03/2026"])
    ws.append([2, 0, 1, datetime.datetime(2026, 3, 3)])
    for row in ws.iter_rows(min_row=2, min_col=4, max_col=4):
        for c in row:
            if isinstance(c.value, datetime.datetime):
                c.number_format = "dd/mm/yyyy"
    notes = wb.create_sheet("Notas")
    notes.append(["Conferido por", "Ana"])
    wb.save(path)


def make_sales(path):
    wb = openpyxl.Workbook()
    notes = wb.active
    notes.title = "Notas"
    notes.append(["Fechamento", "fevereiro"])
    ws = wb.create_sheet("Vendas")
    ws.append(["CDLOJA", "VRVNDREAL", "CDFILIAL", "DTVNDREAL", "QTCUPOM", "CDPRODUTO",
               "QTVNDREAL"])
    ws.append([1, 1500.5, 1, datetime.datetime(2026, 2, 1), 42, None, None])
    ws.append(["1", "900,25", "0001", "02/02/2026", None, None, None])
    ws.append([1, None, 1, datetime.datetime(2026, 2, 20), None, "P111", 12])
    for row in ws.iter_rows(min_row=2, min_col=4, max_col=4):
        for c in row:
            if isinstance(c.value, datetime.datetime):
                c.number_format = "dd/mm/yyyy"
    wb.save(path)


if __name__ == "__main__":
    {"dump": dump, "make": make, "make-sales": make_sales}[sys.argv[1]](sys.argv[2])
