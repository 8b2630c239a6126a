// pc
