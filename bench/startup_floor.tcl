# The floor of start-up: a plain wish window with an equal canvas and dashed grid.
wm title . "相続関係図"
set sw [winfo screenwidth .]
set sh [winfo screenheight .]
menu .m -tearoff 0
foreach l {F)ファイル E)編集 M)標準モード H)ヘルプ} { .m add cascade -label $l -menu [menu .m.[incr n] -tearoff 0] }
. configure -menu .m
frame .f -relief sunken -borderwidth 2
pack .f -fill both -expand 1
canvas .f.c -width [expr {$sw - 100}] -height [expr {$sh - 100}] -borderwidth 0 \
  -scrollregion {0 0 2000 2000} -xscrollcommand {.f.h set} -yscrollcommand {.f.v set}
scrollbar .f.v -command {.f.c yview}
scrollbar .f.h -orient horizontal -command {.f.c xview}
grid .f.c -row 0 -column 0 -sticky nsew
grid .f.v -row 0 -column 1 -sticky ns
grid .f.h -row 1 -column 0 -sticky ew
grid rowconfigure .f 0 -weight 1
grid columnconfigure .f 0 -weight 1
for {set y 50} {$y < 2000} {incr y 230} {
  .f.c create line 0 $y 2000 $y -dash {3 5} -fill "dark gray" -activewidth 3 -tags {gridline upleft upper}
  if {$y + 150 < 2000} { .f.c create line 0 [expr {$y + 150}] 2000 [expr {$y + 150}] -dash {3 5} -fill "dark gray" -tags gridline }
}
for {set x 50} {$x < 2000} {incr x 140} {
  .f.c create line $x 0 $x 2000 -dash {3 5} -fill "dark gray" -activewidth 3 -tags {gridline upleft left}
  if {$x + 80 < 2000} { .f.c create line [expr {$x + 80}] 0 [expr {$x + 80}] 2000 -dash {3 5} -fill "dark gray" -tags gridline }
}
tkwait visibility .
after idle {destroy .}
