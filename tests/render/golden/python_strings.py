import re
pattern = re.compile(r"^(\d+)\s*$")
name = "world"
print(f"hello {name!r:>10} and {{braces}}")
doc = """multi
line"""
