! A short tour, to be run in a copy of examples/data.
%decimal 3

! 1. A description: four measurements of 150 irises, and the eruptions of a geyser.
describe(iris, columns=(1,,4), quartiles=1)
histogram(faithful, columns=2, width=61, height=8, title='Minutes between eruptions')

! 2. A table: do the cars with more cylinders have automatic gears (am = 0)?
tabulate(mtcars, ycolumns=2, xcolumns=9, chisquare=1)

! 3. A regression: the timber in a cherry tree, on logarithms. A cone would give 2 and 1.
plot(trees, ycolumns=3, width=41, height=9, dy=2)
regress(ln(trees), ycolumn=3, xcolumns=(1,2))

! 4. Survival with lung cancer: by sex (1 men, 2 women), then allowing for age and fitness.
$curves := km(lung, ycolumn=2, status=3, fail=2, group=5, sc=1)
coxreg(lung, xcolumns=(4,5,6), fail=2, censor=1, ties=2)

! 5. A plot file: the two survival curves, in PostScript.
%device type=1 file=survival.ps
hsplot($curves, nrisk=4, median=1, heading='Lung cancer, by sex', xtitle='Days')
%device type=1
