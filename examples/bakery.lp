NAMES /
MAX
3 3 1 /

1 3   2 5   3 1 /
2 20 /
1 L 100   2 L 90   3 G 10 /

1   1 2   2 1   3 1 /
2   1 1   2 3   3 2 /
3   1 1   2 1 /

1 bread   2 cake   3 buns   0
1 flour   2 oven   3 orders   0
