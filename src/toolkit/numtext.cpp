// numtext
