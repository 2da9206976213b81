# Throughput against file size, from one of tessaron_bench's throughput.dat
# files: the share tool, the peers followed by a flush of their outputs, and
# the floor of each operation on the machine measured in the same run.
#   gnuplot -e "data='…/throughput.dat'; outfile='….png'; where='disk'" bench/throughput.gp
set terminal pngcairo size 1200,640 font "DejaVu Sans,11"
set output outfile
set title "Throughput against file size (".where."), warm input, median of runs\nSPLIT: encrypt, split, verify all 9 pairs, flush; COMBINE: restore, hashes and tag checked, flush"
set xlabel "file size (MiB)"
set ylabel "MB/s (10^6 bytes per second)"
set logscale x 2
set xtics (64, 128, 256, 512, 1024, 2048, 4096)
set yrange [0:*]
set key below horizontal maxcols 3 samplen 3 spacing 1.2
set grid
plot data using 1:6 with lines lw 1 dt 3 lc rgb "#1f77b4" title "SPLIT's floor", \
     data using 1:2 with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "SPLIT", \
     data using 1:3 with linespoints lw 2 dt 2 pt 5 lc rgb "#ff7f0e" title "gfsplit -n 2 -m 3, then sync", \
     data using 1:7 with lines lw 1 dt 3 lc rgb "#2ca02c" title "COMBINE's floor", \
     data using 1:4 with linespoints lw 2 pt 9 lc rgb "#2ca02c" title "COMBINE", \
     data using 1:5 with linespoints lw 2 dt 2 pt 11 lc rgb "#d62728" title "gfcombine, then sync"
