#!/usr/bin/python3
"""Opens pages of the local server in headless Chromium, as a phone's browser would.

Takes a plan as JSON, its one argument:
  {"profile": DIR, "open": [URL, ...], "feedback": {"url": URL, "content": TEXT, "contact": TEXT}}
and prints one JSON object on stdout:
  {"pages": [{"url", "title", "heading", "text"}], "feedback": {"before", "heading", "quote", "title"}}
Waits only for events (a page's heading, the answer page after the submit), with generous
bounds, never for a fixed time. Exits 2 with a message on stderr when the browser cannot run.
"""

import json
import sys

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

BOUND = 120  # seconds; a busy machine may be slow, a broken one ends the wait


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    # As root in CI there is no sandbox; a phone-sized window.
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=320,480", "--no-first-run", "--no-proxy-server", "--user-data-dir=" + profile):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_page_load_timeout(BOUND)
    return driver


def heading(driver):
    return WebDriverWait(driver, BOUND).until(expected_conditions.presence_of_element_located((By.TAG_NAME, "h1")))


def main():
    plan = json.loads(sys.argv[1])
    try:
        driver = browser(plan["profile"])
    except Exception as error:  # noqa: BLE001 - any start failure means no browser
        print("cannot start the browser: %s" % error, file=sys.stderr)
        return 2
    result = {"pages": []}
    try:
        for url in plan.get("open", []):
            driver.get(url)
            result["pages"].append({"url": url, "title": driver.title, "heading": heading(driver).text,
                                    "text": driver.find_element(By.TAG_NAME, "body").text})
        feedback = plan.get("feedback")
        if feedback:
            driver.get(feedback["url"])
            before = heading(driver)
            driver.find_element(By.NAME, "content").send_keys(feedback["content"])
            driver.find_element(By.NAME, "contact").send_keys(feedback["contact"])
            driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
            # The answer is a new page: wait until the old heading is gone, then read the new one.
            WebDriverWait(driver, BOUND).until(expected_conditions.staleness_of(before))
            quotes = driver.find_elements(By.TAG_NAME, "blockquote")
            result["feedback"] = {"before": feedback["url"], "heading": heading(driver).text,
                                  "quote": quotes[0].get_attribute("textContent") if quotes else None,
                                  "title": driver.title}
    finally:
        driver.quit()
    json.dump(result, sys.stdout, ensure_ascii=False)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
