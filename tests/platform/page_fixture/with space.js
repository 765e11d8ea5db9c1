console.log("два слова");
