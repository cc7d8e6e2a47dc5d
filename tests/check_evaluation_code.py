#!/usr/bin/env python3
"""Checks the machine code of the evaluation in a built program: that the
functions which turn readings into a limit (get_pressure_drop, the
method's interpolation, conversion and density correction, and everything
in cr_math) hold no x87 instruction (whose results follow the x87
precision setting), no fused multiply-add (which rounds once where the
source rounds twice), and call or jump to nothing outside themselves: no C
library log or exp, nothing else.

Usage: check_evaluation_code.py OBJDUMP PROGRAM   (0: clean, 1: findings)
       check_evaluation_code.py --self-test       (the check finds faults)
"""
import re
import subprocess
import sys

HEADER = re.compile(r"^[0-9a-f]+ <(.+)>:$")
INSTRUCTION = re.compile(r"^\s+[0-9a-f]+:\s+(\S+)\s*(.*)$")
TARGET = re.compile(r"<([^>]+)>")

# Functions whose code must be found: without them the check checked nothing.
REQUIRED = ("get_pressure_drop(", "method_limit(", "method_corrected_pressure(",
            "cr_math::log(double)", "cr_math::exp(double)")


# The method's functions that take part in a limit and its verdict; the
# others (method_terms, which lists the method's constants for the CSV)
# compute nothing, and may copy their tables with the C library's memcpy.
METHOD_EVALUATION = ("method_limit(", "method_corrected_pressure(", "method_passed(")


def in_evaluation(name):
    # "cr_math::" anywhere: a standard algorithm instantiated for cr_math's
    # own types is its code too, and is checked as such.
    return ("cr_math::" in name or name.startswith("get_pressure_drop(")
            or name.startswith(METHOD_EVALUATION)
            or "(anonymous namespace)::interpolate_curve(" in name
            or "(anonymous namespace)::correct_hpa(" in name
            or "(anonymous namespace)::convert_pressure(" in name)


def functions(disassembly):
    """{name: [(mnemonic, operands)]} of the evaluation's functions."""
    found, current = {}, None
    for line in disassembly.splitlines():
        header = HEADER.match(line)
        if header:
            current = header.group(1) if in_evaluation(header.group(1)) else None
            if current is not None:
                found.setdefault(current, [])
            continue
        instruction = INSTRUCTION.match(line)
        if current is not None and instruction:
            found[current].append((instruction.group(1), instruction.group(2)))
    return found


def findings(disassembly):
    found = functions(disassembly)
    problems = [f"no code found for {name}..." for name in REQUIRED
                if not any(f.startswith(name) for f in found)]
    for name, body in sorted(found.items()):
        for mnemonic, operands in body:
            where = f"{name}: {mnemonic} {operands}".rstrip()
            if mnemonic.startswith("f") or mnemonic == "wait":
                problems.append(f"x87 instruction in {where}")
            elif mnemonic.startswith(("vfm", "vfnm")):
                problems.append(f"fused multiply-add in {where}")
            elif mnemonic.startswith(("call", "jmp")) or re.match(r"j[a-z]+$", mnemonic):
                target = TARGET.search(operands)
                if target is None:
                    if mnemonic.startswith("call") or "*" in operands:
                        problems.append(f"indirect {where}")
                    continue
                callee = re.sub(r"\+0x[0-9a-f]+$", "", target.group(1))
                if not in_evaluation(callee) and callee != "memcpy":
                    problems.append(f"{name} reaches {callee}")
    return problems


SAMPLE = """\
0000000000401000 <get_pressure_drop(double*, double const*)>:
  401000:\tmovsd  (%rsi),%xmm0
  401004:\tcall   401100 <cr_math::log(double)>
  401009:\tje     401004 <get_pressure_drop(double*, double const*)+0x4>
  40100b:\tret
0000000000401020 <method_limit(air_passage_data_t const&, double)>:
  401020:	ret
0000000000401040 <method_corrected_pressure(method_t const&, air_passage_data_t const&, double)>:
  401040:	ret
0000000000401100 <cr_math::log(double)>:
  401100:\tmulsd  %xmm1,%xmm0
  401104:\tret
0000000000401200 <cr_math::exp(double)>:
  401200:\tret
"""


def self_test():
    ok = findings(SAMPLE) == []
    faults = {
        "x87": SAMPLE.replace("mulsd  %xmm1,%xmm0", "fldl   (%rsp)"),
        "fused": SAMPLE.replace("mulsd  %xmm1,%xmm0", "vfmadd231sd %xmm2,%xmm1,%xmm0"),
        "library log": SAMPLE.replace("401100 <cr_math::log(double)>", "401300 <log>"),
        "tail call": SAMPLE.replace("ret\n0000000000401200", "jmp    401400 <__exp1>\n0000000000401200"),
        "indirect": SAMPLE.replace("401100 <cr_math::log(double)>", "*%rax"),
        "nothing found": SAMPLE.replace("cr_math::exp(double)", "other(double)"),
    }
    for fault, text in faults.items():
        if not findings(text):
            print(f"the check misses: {fault}")
            ok = False
    print("the check finds every planted fault" if ok else "the check is broken")
    return 0 if ok else 1


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 3:
        print("usage: check_evaluation_code.py OBJDUMP PROGRAM | --self-test", file=sys.stderr)
        return 2
    objdump, program = argv[1], argv[2]
    run = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", program],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{objdump} failed: {run.stderr.strip()}", file=sys.stderr)
        return 1
    problems = findings(run.stdout)
    for problem in problems:
        print(problem)
    checked = functions(run.stdout)
    print(f"{len(checked)} functions of the evaluation checked in {program}: "
          + ("clean" if not problems else f"{len(problems)} findings"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
