# Throughput against file size, from tessaron_bench's throughput.dat files:
# solid lines for the run on a memory file system, dashed for the run on disk
# (either may be missing).
#   gnuplot -e "memory='…/memory/throughput.dat'; disk='…/disk/throughput.dat'; outfile='….png'" bench/throughput.gp
set terminal pngcairo size 1200,640 font "DejaVu Sans,11"
set output outfile
set title "Throughput against file size, warm input, median of runs\nSPLIT: encrypt, split, verify all 9 pairs; COMBINE: restore, hashes and tag checked"
set xlabel "file size (MiB)"
set ylabel "MB/s (10^6 bytes per second)"
set logscale x 2
set xtics (64, 128, 256, 512, 1024, 2048, 4096)
set yrange [0:*]
set key below horizontal maxcols 4 samplen 3 spacing 1.2
set grid
have(f) = strlen(f) > 0 && system("test -s '".f."' && echo 1 || echo 0") eq "1"
if (have(memory) && have(disk)) {
  plot memory using 1:2 with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "SPLIT, memory", \
       memory using 1:3 with linespoints lw 2 pt 5 lc rgb "#ff7f0e" title "gfsplit -n 2 -m 3, memory", \
       memory using 1:4 with linespoints lw 2 pt 9 lc rgb "#2ca02c" title "COMBINE, memory", \
       memory using 1:5 with linespoints lw 2 pt 11 lc rgb "#d62728" title "gfcombine, memory", \
       disk using 1:2 with linespoints lw 2 dt 2 pt 6 lc rgb "#1f77b4" title "SPLIT, disk", \
       disk using 1:3 with linespoints lw 2 dt 2 pt 4 lc rgb "#ff7f0e" title "gfsplit -n 2 -m 3, disk", \
       disk using 1:4 with linespoints lw 2 dt 2 pt 8 lc rgb "#2ca02c" title "COMBINE, disk", \
       disk using 1:5 with linespoints lw 2 dt 2 pt 10 lc rgb "#d62728" title "gfcombine, disk"
} else {
  f = have(memory) ? memory : disk
  plot f using 1:2 with linespoints lw 2 pt 7 lc rgb "#1f77b4" title "SPLIT", \
       f using 1:3 with linespoints lw 2 pt 5 lc rgb "#ff7f0e" title "gfsplit -n 2 -m 3", \
       f using 1:4 with linespoints lw 2 pt 9 lc rgb "#2ca02c" title "COMBINE", \
       f using 1:5 with linespoints lw 2 pt 11 lc rgb "#d62728" title "gfcombine"
}
