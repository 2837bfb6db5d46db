# A peer for the benchmarks: ezdxf only reading a drawing. Usage: python3 ezdxf_read.py FILE
import sys

import ezdxf

ezdxf.readfile(sys.argv[1])
