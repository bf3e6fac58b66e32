! A first look at 31 cherry trees: girth, height and volume of timber.
trees[1,,3]
sum(cols(trees)) / rdimen(trees)
percentile(trees, percentiles=(25,50,75))
