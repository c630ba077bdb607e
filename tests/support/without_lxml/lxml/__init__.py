# Put this folder first on PYTHONPATH to run Python as on a machine without
# python3-lxml: openpyxl then falls back to the standard library's XML.
raise ImportError("lxml is hidden for this run")
