#!/usr/bin/python3
"""The stores' panel in a real browser: headless Chromium driven over WebDriver against a real
objvenda-server on a real SQLite file.

A store manager signs in, reads the store's day, switches month, opens the branch ranking and
signs out; a manager of another branch is refused the first branch's store; an expired session
goes back to sign-in. Screenshots at 360 and 1280 px go to --screenshots.

The browser never leaves this machine: every host name but 127.0.0.1 and localhost resolves to
nothing, and its background services are off (see DEPENDENCIES.md).

Usage: panel_browser_test.py --server PATH --screenshots DIR
"""
import argparse
import calendar
import datetime
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions as ec
from selenium.webdriver.support.ui import Select, WebDriverWait

ARGS = None

OFFLINE_FLAGS = [
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1, EXCLUDE localhost",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--no-first-run", "--disable-default-apps", "--disable-domain-reliability", "--disable-quic",
]

# The stores and what each sells a day this month against its daily target.
STORES = [  # branch, store, name, daily target, daily sales
    ("0001", "1", "Praça", 2000.0, 2300.0),
    ("0001", "12", "Shopping", 1000.0, 900.0),
    ("0001", "2", "Rodoviária", 1500.0, 1200.0),
    ("0002", "1", "Avenida", 1000.0, 1000.0),
]


def br(value):
    """A number as the panel shows it: 1.234,56."""
    return f"{value:,.2f}".replace(",", "_").replace(".", ",").replace("_", ".")


def br_percent(fraction):
    return f"{fraction * 100:.1f}".replace(".", ",") + " %"


def br_date(day):
    return day.strftime("%d/%m/%Y")


def month_text(day):
    names = ["janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto",
             "setembro", "outubro", "novembro", "dezembro"]
    return f"{names[day.month - 1]} de {day.year}"


class PanelInTheBrowser(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="objv-panel-browser-")
        cls.db = os.path.join(cls.dir, "objvenda.db")
        cls.today = datetime.date.today()
        cls.start_server()
        cls.fill_database()
        cls.driver = cls.start_browser()

    @classmethod
    def tearDownClass(cls):
        try:
            cls.driver.quit()
        finally:
            cls.server.terminate()
            cls.server.wait(timeout=20)
            cls.server_log.close()
            shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def start_server(cls):
        cls.server_log = open(os.path.join(cls.dir, "server.log"), "w+")
        cls.server = subprocess.Popen(
            [ARGS.server, "--listen", "127.0.0.1:0", "--db", "sqlite:" + cls.db, "--init",
             "--sign-in", "--threads", "2"], stderr=cls.server_log, stdout=subprocess.DEVNULL)
        deadline = time.time() + 20
        while time.time() < deadline:
            cls.server_log.seek(0)
            found = re.search(r"ouvindo em (http://127\.0\.0\.1:\d+)", cls.server_log.read())
            if found:
                cls.base = found.group(1)
                return
            if cls.server.poll() is not None:
                break
            time.sleep(0.05)
        cls.server_log.seek(0)
        raise RuntimeError("the server did not start: " + cls.server_log.read())

    @classmethod
    def fill_database(cls):
        t = cls.today
        first = t.replace(day=1)
        days = calendar.monthrange(t.year, t.month)[1]
        previous_last = first - datetime.timedelta(days=1)
        with sqlite3.connect(cls.db) as c:
            c.executemany("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)",
                          [("0001", "Centro"), ("0002", "Norte")])
            for branch, store, name, target, sold in STORES:
                c.execute("INSERT INTO LOJA (CDFILIAL, CDLOJA, NMLOJA) VALUES (?, ?, ?)",
                          (branch, store, name))
                for d in range(1, days + 1):
                    day = first.replace(day=d)
                    c.execute("INSERT INTO METAVNDLOJA VALUES (?, ?, ?, ?)",
                              (branch, store, day.isoformat(), target))
                    if day < t:
                        c.execute("INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL,"
                                  " QTCUPOM) VALUES (?, ?, ?, ?, 10)",
                                  (branch, store, day.isoformat(), sold))
            # Last month, store 12 beat its target: 600 a day against 500.
            for d in range(1, previous_last.day + 1):
                day = previous_last.replace(day=d)
                c.execute("INSERT INTO METAVNDLOJA VALUES ('0001', '12', ?, 500)", (day.isoformat(),))
                c.execute("INSERT INTO VNDREALLOJA (CDFILIAL, CDLOJA, DTVNDREAL, VRVNDREAL)"
                          " VALUES ('0001', '12', ?, 600)", (day.isoformat(),))
        for user, branch in (("gerente", "0001"), ("gerente2", "0002")):
            subprocess.run([ARGS.server, "user", "add", user, "--role", "leitura", "--branches",
                            branch, "--db", "sqlite:" + cls.db], input=f"senha-{user}\n",
                           text=True, check=True, stdout=subprocess.DEVNULL)

    @classmethod
    def start_browser(cls):
        home = os.path.join(cls.dir, "home")
        os.makedirs(home)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for flag in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--log-level=3",
                     "--user-data-dir=" + os.path.join(cls.dir, "profile"), "--lang=pt-BR",
                     "--window-size=1280,900"] + OFFLINE_FLAGS:
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        service = Service("/usr/bin/chromedriver", env=env, log_path=os.devnull)
        return webdriver.Chrome(service=service, options=options)

    # --- what the person does and sees ---

    def setUp(self):
        self.driver.delete_all_cookies()
        self.viewport(1280, 900)

    def tearDown(self):
        # A strict policy that blocked something of the page's own would show here.
        blocked = [e["message"] for e in self.driver.get_log("browser")
                   if "Content Security Policy" in e["message"] or e["level"] == "SEVERE"
                   and "401" not in e["message"] and "403" not in e["message"]]
        self.assertEqual(blocked, [])

    def viewport(self, width, height):
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})

    def wait_for(self, condition, timeout=10):
        return WebDriverWait(self.driver, timeout).until(condition)

    def visible(self, element_id):
        return self.wait_for(ec.visibility_of_element_located((By.ID, element_id)))

    def text(self, element_id):
        return self.driver.find_element(By.ID, element_id).text

    def wait_text(self, element_id, expected):
        try:
            self.wait_for(ec.text_to_be_present_in_element((By.ID, element_id), expected))
        except TimeoutException:
            self.fail(f"#{element_id} shows {self.text(element_id)!r}, not {expected!r}")

    def sign_in(self, user, password=None, path="/painel/"):
        self.driver.get(self.base + path)
        self.visible("entrar-usuario").send_keys(user)
        self.driver.find_element(By.ID, "entrar-senha").send_keys(password or "senha-" + user)
        self.driver.find_element(By.ID, "entrar").click()

    def screenshot(self, name, width, height):
        self.viewport(width, height)
        time.sleep(0.2)  # one layout at the new width
        os.makedirs(ARGS.screenshots, exist_ok=True)
        path = os.path.join(ARGS.screenshots, f"{name}-{width}.png")
        self.assertTrue(self.driver.save_screenshot(path), path)
        self.assertGreater(os.path.getsize(path), 5000, path)

    def session_cookie(self):
        return next((c for c in self.driver.get_cookies() if c["name"] == "objv_painel"), None)

    # --- the sessions ---

    def test_a_store_manager_reads_the_day_switches_month_ranks_and_signs_out(self):
        t = self.today
        days = calendar.monthrange(t.year, t.month)[1]
        counted = t.day - 1  # sales up to yesterday
        self.sign_in("gerente")
        # One branch: the panel opens on its ranking.
        self.visible("tela-ranking")
        self.wait_text("ranking-titulo", "Filial 0001 — Centro · " + month_text(t))
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#ranking tbody tr")
        self.assertEqual(len(rows), 3)
        if counted > 0:
            # Worst attainment first, each in its band.
            self.assertEqual([r.get_attribute("data-loja") for r in rows], ["2", "12", "1"])
            bands = [r.find_element(By.CSS_SELECTOR, ".atingimento").get_attribute("class")
                     for r in rows]
            self.assertEqual([b.split()[-1] for b in bands],
                             ["faixa-abaixo_90", "faixa-abaixo_100", "faixa-atingida"])
            self.assertEqual(rows[0].find_element(By.CSS_SELECTOR, ".atingimento").text, "80,0 %")
        total = self.driver.find_element(By.CSS_SELECTOR, "#ranking tfoot tr").text
        self.assertIn("Total (3 lojas)", total)
        self.assertIn(br(4500.0 * days), total)
        cookie = self.session_cookie()
        self.assertTrue(cookie["httpOnly"])
        self.assertEqual(cookie["sameSite"], "Strict")
        self.assertEqual(self.driver.execute_script("return document.cookie"), "")
        self.screenshot("painel-ranking", 1280, 700)
        self.screenshot("painel-ranking", 360, 740)
        self.viewport(1280, 900)

        # A click on a row opens the store.
        self.driver.find_element(By.CSS_SELECTOR, "#ranking tbody tr[data-loja='12']").click()
        self.visible("tela-loja")
        self.wait_text("loja-titulo", "Loja 12 — Shopping · filial 0001")
        self.assertEqual(self.text("hoje-data"), br_date(t))
        self.assertEqual(self.text("meta-hoje"), br(1000.0))
        yesterday = t - datetime.timedelta(days=1)
        self.assertEqual(self.text("ontem-data"), br_date(yesterday))
        self.assertEqual(self.text("ontem-meta"), br(1000.0 if yesterday.month == t.month else 500.0))
        self.assertEqual(self.text("ontem-real"), br(900.0 if yesterday.month == t.month else 600.0))
        self.assertEqual(self.text("mes-meta"), br(1000.0 * days))
        self.assertEqual(self.text("mes-meta-ate"), br(1000.0 * counted))
        self.assertEqual(self.text("mes-real"), br(900.0 * counted))
        remaining = days - counted
        if counted > 0:
            self.assertEqual(self.text("mes-atingimento"), "90,0 %")
            self.assertIn("faixa-abaixo_100",
                          self.driver.find_element(By.ID, "mes-atingimento").get_attribute("class"))
            self.assertEqual(self.text("mes-projecao"),
                             br(900.0 * counted + 900.0 * remaining) + " (90,0 %)")
        self.assertEqual(self.text("mes-necessario"),
                         br((1000.0 * days - 900.0 * counted) / remaining) + " em " +
                         str(remaining) + (" dia" if remaining == 1 else " dias"))
        # The chart: a target bar for every day, a sales bar for every day sold.
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#grafico rect.barra-meta")), days)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#grafico rect.barra-real")),
                         counted)
        self.screenshot("painel-loja", 1280, 900)
        self.screenshot("painel-loja", 360, 1100)
        self.viewport(1280, 900)

        # Last month: 600 a day against 500.
        previous = t.replace(day=1) - datetime.timedelta(days=1)
        Select(self.driver.find_element(By.ID, "mes")).select_by_visible_text(month_text(previous))
        self.wait_text("mes-titulo", month_text(previous))
        self.wait_text("mes-atingimento", "120,0 %")
        self.assertEqual(self.text("mes-meta"), br(500.0 * previous.day))
        self.assertEqual(self.text("mes-real"), br(600.0 * previous.day))
        self.assertEqual(self.text("mes-necessario"), "—")
        self.assertIn("faixa-atingida",
                      self.driver.find_element(By.ID, "mes-atingimento").get_attribute("class"))
        # Today's target stays today's.
        self.assertEqual(self.text("meta-hoje"), br(1000.0))

        self.driver.find_element(By.ID, "sair").click()
        self.visible("tela-entrar")
        self.assertIsNone(self.session_cookie())
        # Back in history: the figures are gone with the session.
        self.driver.get(self.base + "/painel/#/loja/0001/12")
        self.visible("tela-entrar")
        self.assertFalse(self.driver.find_element(By.ID, "tela-loja").is_displayed())

    def test_a_manager_of_another_branch_is_refused(self):
        self.sign_in("gerente2")
        self.wait_text("ranking-titulo", "Filial 0002 — Norte")
        self.assertEqual([r.get_attribute("data-filial") for r in
                          self.driver.find_elements(By.CSS_SELECTOR, "#ranking tbody tr")], ["0002"])
        self.driver.get(self.base + "/painel/#/loja/0001/12")
        self.wait_text("mensagem", "Usuário sem acesso à filial 0001.")
        self.assertFalse(self.driver.find_element(By.ID, "tela-loja").is_displayed())
        self.assertNotIn("Shopping", self.driver.find_element(By.TAG_NAME, "body").text)
        self.driver.get(self.base + "/painel/#/ranking/0001")
        self.wait_text("mensagem", "Usuário sem acesso à filial 0001.")

    def test_an_expired_session_goes_back_to_sign_in(self):
        self.sign_in("gerente")
        self.visible("tela-ranking")
        # Nine hours without a call, past the server's idle limit of eight.
        with sqlite3.connect(self.db) as c:
            c.execute("UPDATE SESSAOUSUARIO SET NRULTACESSO = NRULTACESSO - 9 * 3600"
                      " WHERE CDUSUARIO = 'gerente'")
        self.driver.find_element(By.CSS_SELECTOR, "#ranking tbody tr[data-loja='1']").click()
        self.visible("tela-entrar")
        self.wait_text("entrar-mensagem", "Sessão expirada ou inválida. Entre novamente.")
        # Signing in again lands where the person was going.
        self.assertEqual(self.driver.find_element(By.ID, "entrar-usuario").get_attribute("value"),
                         "gerente")
        self.driver.find_element(By.ID, "entrar-senha").send_keys("senha-gerente")
        self.driver.find_element(By.ID, "entrar").click()
        self.wait_text("loja-titulo", "Loja 1 — Praça")

    def test_wrong_password_is_told_and_opens_nothing(self):
        self.sign_in("gerente", "errada")
        self.wait_text("entrar-mensagem", "Usuário ou senha inválidos.")
        self.assertIsNone(self.session_cookie())


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--server", required=True)
    parser.add_argument("--screenshots", required=True)
    ARGS, rest = parser.parse_known_args()
    for needed in ("/usr/bin/chromium", "/usr/bin/chromedriver"):
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: run scripts/install-deps.sh")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
