fn main() {
    let one = r#"has "quotes" inside"#;
    let two = r##"ends with "# but not yet"##;
    println!("{} {}", one, two);
}
