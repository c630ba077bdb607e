#!/usr/bin/python3
"""Writes the sample fuel database data/fuel.db: the fill-ups that go with
the sample GPS logs of 14 to 16 December 2026.

Usage: /usr/bin/python3 scripts/make_sample_fuel_db.py [OUTPUT]
"""
import os
import sqlite3
import sys

# The table exactly as the program creates it, so the file looks like one the
# program made itself.
CREATE_OIL = ("create table oil (o_id integer primary key, o_carinfo text(10), o_date text(10), "
              "o_time text(10), o_qty real, o_rate real)")

# (car text, date, time, quantity). "0000" is the program's default car text;
# the second car shows that loading by car filters.
FILL_UPS = [
    ("0000", "2026-12-14", "08:00:00", 40.00),
    ("0000", "2026-12-15", "12:10:00", 9.80),
    ("0000", "2026-12-16", "17:45:00", 8.20),
    ("品川 300 あ 12-34", "2026-12-15", "10:30:00", 35.50),
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "data", "fuel.db")
    if os.path.exists(output):
        os.remove(output)
    with sqlite3.connect(output) as db:
        db.execute(CREATE_OIL)
        # The economy is the program's to compute; none is known yet.
        db.executemany("insert into oil (o_id, o_carinfo, o_date, o_time, o_qty, o_rate) values (null, ?, ?, ?, ?, 0)",
                       FILL_UPS)
    db.close()
    print(f"wrote {len(FILL_UPS)} fill-ups to {output}")


if __name__ == "__main__":
    main()
