# Answers for a file of candidate PESEL numbers, one a line, from python-stdnum:
# "1 YYYY-MM-DD M|F" for a valid number, "0" otherwise. Exit 3 without stdnum.
import sys

try:
    from stdnum.pl import pesel
except ImportError:
    sys.exit(3)

with open(sys.argv[1], encoding='utf-8', newline='\n') as src, \
        open(sys.argv[2], 'w', encoding='utf-8', newline='\n') as out:
    for line in src:
        number = line[:-1] if line.endswith('\n') else line
        if pesel.is_valid(number):
            out.write('1 %s %s\n' % (pesel.get_birth_date(number).isoformat(), pesel.get_gender(number)))
        else:
            out.write('0\n')
