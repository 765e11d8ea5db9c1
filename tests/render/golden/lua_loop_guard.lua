local t = {1, 2, x = 3}
v = t[a, b]
print(#t)
